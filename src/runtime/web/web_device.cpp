/*
 * Passes each request to the recording device and then to the browser, copying the URL because a
 * string_view need not end in a null character.
 */
#include "runtime/web/web_device.h"

#include <string>

#include "runtime/web/browser_bridge.h"

namespace tarn::web {

void WebDevice::OpenURL(std::string_view url) {
  recorded_.OpenURL(url);
  tarn_web_open_url(std::string(url).c_str());
}

void WebDevice::SetKeepScreenAwake(bool awake) {
  recorded_.SetKeepScreenAwake(awake);
  tarn_web_keep_awake(awake);
}

void WebDevice::Quit() {
  recorded_.Quit();
  tarn_web_quit();
}

}  // namespace tarn::web

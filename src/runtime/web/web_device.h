// The device in the browser: links opened (and shares sent) the browser's way, the screen kept
// awake with a wake lock, reachability from the page's online and offline events. Links and the
// reachability also live in a headless device, so that a script run in the page checks them.
#pragma once

#include "platform/device.h"
#include "runtime/headless/headless_device.h"

namespace tarn::web {

class WebDevice final : public Device {
 public:
  bool IsNetworkReachable() const override { return recorded_.IsNetworkReachable(); }
  void OpenURL(std::string_view url) override;
  void SetKeepScreenAwake(bool awake) override;
  void Quit() override;

  headless::HeadlessDevice& Recording() { return recorded_; }

 private:
  headless::HeadlessDevice recorded_{true};
};

}  // namespace tarn::web

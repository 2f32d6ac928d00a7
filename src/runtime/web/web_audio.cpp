/*
 * Sends each sound request both to the recording and to the page. The recording hands out the
 * source ids and decides which are open; the page plays under the same ids. Volumes are recorded
 * as asked, but clamped to 0..1 for the page.
 */
#include "runtime/web/web_audio.h"

#include <algorithm>
#include <string>

#include "runtime/web/browser_bridge.h"

namespace tarn::web {

void WebAudio::PlayOneShot(std::string_view clip, float volume) {
  recording_.PlayOneShot(clip, volume);
  tarn_web_play_one_shot(std::string(clip).c_str(), std::clamp(volume, 0.0f, 1.0f));
}

int WebAudio::OpenSource() {
  return recording_.OpenSource();
}

// The page's sound is stopped as well, or a looping clip would go on under an id nobody owns.
void WebAudio::CloseSource(int source) {
  recording_.CloseSource(source);
  tarn_web_stop(source);
}

void WebAudio::Play(int source, std::string_view clip, bool loop, float volume) {
  // An id that is not open is ignored before either side hears of it, which keeps the two in
  // agreement.
  if (!recording_.Sources().contains(source)) return;
  recording_.Play(source, clip, loop, volume);
  tarn_web_play(source, std::string(clip).c_str(), loop, std::clamp(volume, 0.0f, 1.0f));
}

void WebAudio::Stop(int source) {
  recording_.Stop(source);
  tarn_web_stop(source);
}

void WebAudio::SetVolume(int source, float volume) {
  recording_.SetVolume(source, volume);
  tarn_web_set_volume(source, std::clamp(volume, 0.0f, 1.0f));
}

// The recording knows which clip was asked for and the page whether it still sounds; both must
// agree, or the result is empty.
std::string WebAudio::Playing(int source) const {
  // A clip that is still loading counts as sounding: it starts as soon as it is there.
  const std::string clip = recording_.Playing(source);
  return !clip.empty() && tarn_web_sounding(source) ? clip : std::string();
}

}  // namespace tarn::web

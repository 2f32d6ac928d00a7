// Sound through the page's Web Audio, from the same generated clips as the desktop. What the game
// asked to hear is recorded as well, so that a script run in the page checks sound as headless.
#pragma once

#include "platform/audio.h"
#include "runtime/headless/recording_audio.h"

namespace tarn::web {

class WebAudio final : public AudioDevice {
 public:
  void PlayOneShot(std::string_view clip, float volume) override;
  int OpenSource() override;
  void CloseSource(int source) override;
  void Play(int source, std::string_view clip, bool loop, float volume) override;
  void Stop(int source) override;
  void SetVolume(int source, float volume) override;
  std::string Playing(int source) const override;

  headless::RecordingAudio& Recording() { return recording_; }

 private:
  headless::RecordingAudio recording_;  // its source ids are the page's
};

}  // namespace tarn::web

// The headless audio device: it plays nothing and remembers what the game asked to hear, so
// that scripts (`played SOUND_NAME N`, `music N`) and tests can check the sound of a run.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/audio.h"

namespace tarn::headless {

class RecordingAudio final : public AudioDevice {
 public:
  struct SourceState {
    std::string clip;  // the clip last started, kept after it stops
    bool loop = false;
    float volume = 1;
    // Without a clock a started clip never ends by itself: it plays until stopped or replaced.
    bool playing = false;
  };

  void PlayOneShot(std::string_view clip, float volume) override;
  int OpenSource() override;
  void CloseSource(int source) override;
  void Play(int source, std::string_view clip, bool loop, float volume) override;
  void Stop(int source) override;
  void SetVolume(int source, float volume) override;
  std::string Playing(int source) const override;

  // One-shot plays of the clip since the device was made.
  int OneShotCount(std::string_view clip) const;
  // N of the looping source sounding "track_N" (the lowest such source id), or -1.
  int MusicTrackPlaying() const;
  // The open sources by id; a call naming a source that is not open changes nothing.
  const std::map<int, SourceState>& Sources() const { return sources_; }

 private:
  std::map<std::string, int, std::less<>> oneShots_;
  std::map<int, SourceState> sources_;
  int nextSource_ = 1;
};

}  // namespace tarn::headless

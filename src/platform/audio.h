// Sound: one-shot clips mixed over each other, and sources that play one clip at a time.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"

namespace tarn {

// Clips are named by their file stem under sounds/ of the resources: the effects by their sound
// names ("BOTTON_TAP_SOUND", "KILL_SOUND", ...), the background tracks "track_0", "track_1", ...
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Plays a clip once at the given volume (0..1), mixed over whatever else sounds; it never cuts
  // off another clip. An unknown clip plays nothing.
  virtual void PlayOneShot(std::string_view clip, float volume) = 0;

  // A source plays one clip at a time (music, a ticking timer). Ids are small and never reused.
  virtual int OpenSource() = 0;
  virtual void CloseSource(int source) = 0;
  // Starts the clip from its beginning, replacing what the source played.
  virtual void Play(int source, std::string_view clip, bool loop, float volume) = 0;
  virtual void Stop(int source) = 0;
  virtual void SetVolume(int source, float volume) = 0;
  // The clip the source is sounding now, or "" when it is silent.
  virtual std::string Playing(int source) const = 0;
};

// The process's audio device, installed by the runtime; without one nothing plays.
AudioDevice& Audio();
void InstallAudio(AudioDevice* device);

// A sound source on an object: one clip at a time, with its own volume, plus one-shots mixed over
// it. The device source is opened on first use and closed with the component.
class AudioSource : public Component {
 public:
  std::string clip;
  bool loop = false;
  float volume = 1;

  void Play();
  void Stop();
  bool isPlaying() const;
  void SetVolume(float value);
  // Plays a clip once at volume x volumeScale, never cutting off what this source plays.
  void PlayOneShot(std::string_view oneShot, float volumeScale = 1);

  void OnDestroy() override;

 private:
  int source_ = 0;
};

}  // namespace tarn

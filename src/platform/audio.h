// Sound: one-shot clips mixed over each other and one looping music source.
#pragma once

#include <string>
#include <string_view>

namespace tarn {

// Clips are named by their file stem under sounds/ ("tap", "capture", "track_1", ...).
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Plays a clip once at the given volume (0..1), mixed over whatever else sounds.
  virtual void PlayOneShot(std::string_view clip, float volume) = 0;
  // Starts a clip on the music source from its beginning, replacing what it played.
  virtual void PlayMusic(std::string_view clip, bool loop, float volume) = 0;
  virtual void StopMusic() = 0;
  virtual void SetMusicVolume(float volume) = 0;
  // The clip on the music source while it plays, or "" when silent.
  virtual std::string MusicPlaying() const = 0;
};

AudioDevice& Audio();
void InstallAudio(AudioDevice* device);

}  // namespace tarn

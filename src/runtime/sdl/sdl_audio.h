// The desktop audio device on SDL_mixer. One-shots take any free channel of their own group, so
// they overlap freely and never cut off a source; each source owns one channel, so several
// looping sources (music, a ticking timer) sound together.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

struct Mix_Chunk;

namespace tarn::sdl {

class SdlAudio final : public AudioDevice {
 public:
  // Opens the default output and loads every .wav of `soundsFolder` as a clip named by its file
  // stem. Without an output device it logs one line and stays silent: every call is harmless.
  explicit SdlAudio(const std::filesystem::path& soundsFolder);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool IsOpen() const { return open_; }
  bool HasClip(std::string_view clip) const { return clips_.contains(clip); }

  void PlayOneShot(std::string_view clip, float volume) override;
  int OpenSource() override;
  void CloseSource(int source) override;
  void Play(int source, std::string_view clip, bool loop, float volume) override;
  void Stop(int source) override;
  void SetVolume(int source, float volume) override;
  std::string Playing(int source) const override;

 private:
  struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const;
  };
  struct Source {
    int channel = -1;  // -1 without a device
    std::string clip;
  };

  void LoadClips(const std::filesystem::path& folder);
  // The loaded clip, or null after one warning per unknown name.
  Mix_Chunk* Clip(std::string_view clip);
  int FreeOneShotChannel();
  int SourceChannel();

  bool open_ = false;
  std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkFree>, std::less<>> clips_;
  std::set<std::string, std::less<>> unknownClips_;
  std::map<int, Source> sources_;
  std::vector<int> spareSourceChannels_;
  int oneShotChannels_ = 0;
  int nextSource_ = 1;
};

}  // namespace tarn::sdl

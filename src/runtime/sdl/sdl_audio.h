// The desktop audio device on SDL_mixer. One-shots take any free channel of their own group, so
// they overlap freely and never cut off a source; each source owns one channel, so several
// looping sources (music, a ticking timer) sound together. A short clip is read from its file when
// it is first played and kept; a long one (a music track) is streamed from its file when a source
// plays it, and read whole only as a one-shot, to be let go again once nothing plays it.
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
#include "runtime/sdl/wav_stream.h"

struct Mix_Chunk;

namespace tarn::sdl {

class SdlAudio final : public AudioDevice {
 public:
  // Every .wav of `soundsFolder` is a clip named by its file stem. The default output is opened
  // now, or with Open() (the window opens it after its first frame is shown); what is played
  // before then starts when it opens. Without an output device it logs one line and stays
  // silent: every call is harmless.
  enum class Opening { Now, Later };
  explicit SdlAudio(const std::filesystem::path& soundsFolder, Opening opening = Opening::Now);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void Open();
  bool IsOpen() const { return open_; }
  bool HasClip(std::string_view clip) const { return files_.contains(clip); }
  // How many clips are read into memory whole now, and the bytes of samples held for every clip
  // read or streamed (for tests).
  size_t LoadedClips() const { return clips_.size(); }
  size_t SampleBytesHeld() const;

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
  struct ClipFile {
    std::filesystem::path path;
    bool isLong = false;
  };
  struct Source {
    int channel = -1;  // -1 without a device
    std::string clip;
    // A long clip, read as the channel plays (the carrier's samples are replaced as it mixes).
    std::unique_ptr<WavStream> stream;
    // Asked for before the device opened: started when it does.
    bool loop = false;
    float volume = 1;
  };
  struct OneShot {
    std::string clip;
    float volume = 1;
  };

  void FindClips(const std::filesystem::path& folder);
  // The clip, read on first use, or null after one warning per unknown name.
  Mix_Chunk* Clip(std::string_view clip);
  // Lets go of the long clips that no channel plays.
  void ReleaseUnplayed();
  int FreeOneShotChannel();
  int SourceChannel();
  void StartOnChannel(Source& source);
  bool StartStream(Source& source, const ClipFile& file);

  bool pending_ = false;  // the device is yet to be opened
  bool open_ = false;
  std::map<std::string, ClipFile, std::less<>> files_;
  std::vector<OneShot> earlyOneShots_;
  std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkFree>, std::less<>> clips_;
  std::set<std::string, std::less<>> unknownClips_;
  // Silence that a streaming source's channel plays, one mixer buffer long.
  std::vector<Uint8> carrierSamples_;
  std::unique_ptr<Mix_Chunk, ChunkFree> carrier_;
  std::map<int, Source> sources_;
  std::vector<int> spareSourceChannels_;
  int oneShotChannels_ = 0;
  int nextSource_ = 1;
};

}  // namespace tarn::sdl

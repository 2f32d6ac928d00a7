// A PCM WAV file read a block at a time and converted to the mixer's format, so that a long clip
// (a music track) is never held in memory whole.
#pragma once

#include <SDL_audio.h>
#include <SDL_rwops.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarn::sdl {

class WavStream {
 public:
  // Null, with the reason, for a file that is not plain PCM (8, 16 or 32 bit) or float WAV.
  static std::unique_ptr<WavStream> Open(const std::filesystem::path& file,
                                         const SDL_AudioSpec& output, std::string& why);
  ~WavStream();
  WavStream(const WavStream&) = delete;
  WavStream& operator=(const WavStream&) = delete;

  // From the clip's start; a looping stream goes on from its start after its end, any other one
  // gives silence after it.
  void Restart(bool loop);
  // The next `length` bytes of the clip in the output format.
  void Fill(Uint8* out, int length);
  // The whole clip's length in the output format, rounded up.
  Uint64 OutputBytes() const;
  // Bytes of samples held now (the block being read and what the converter keeps).
  size_t BytesHeld() const;

 private:
  WavStream() = default;
  // Puts the next block of the file into the converter; false once nothing more will come.
  bool Feed();

  SDL_RWops* file_ = nullptr;
  SDL_AudioStream* converter_ = nullptr;
  Sint64 dataStart_ = 0;
  Uint32 dataBytes_ = 0, readBytes_ = 0;
  int blockAlign_ = 1, inputRate_ = 1, outputRate_ = 1, outputFrameBytes_ = 1;
  Uint8 silence_ = 0;
  bool loop_ = false, flushed_ = false;
  std::vector<Uint8> block_;
};

}  // namespace tarn::sdl

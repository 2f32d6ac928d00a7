/*
 * Streams a WAV clip by parsing its headers once, then converting its samples block by block as
 * output is asked for. Open walks the chunks, builds the converter and rewinds, so a stream it
 * returns is ready to fill. Fill drains the converter and calls Feed only when that runs dry; Feed
 * moves whole frames from file to converter. The two meet in readBytes_, dataBytes_ and flushed_,
 * which say how far the clip has gone and whether its tail was released.
 */
#include "runtime/sdl/wav_stream.h"

#include <SDL_endian.h>

#include <algorithm>
#include <cstring>

namespace tarn::sdl {
namespace {

constexpr size_t kBlockBytes = 16 * 1024;  // about 90 ms of 44.1 kHz stereo: one read per few mixes
constexpr Uint16 kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;

struct ChunkHeader {
  char id[4];
  Uint32 size = 0;
};

bool ReadChunkHeader(SDL_RWops* file, ChunkHeader& header) {
  if (SDL_RWread(file, header.id, 1, 4) != 4) return false;
  header.size = SDL_ReadLE32(file);
  return true;
}

// The id has no terminating zero, so exactly four bytes are compared.
bool Is(const ChunkHeader& header, const char* id) {
  return std::memcmp(header.id, id, 4) == 0;
}

// The SDL sample format of a WAV format tag and sample width, or 0 when SDL cannot convert it.
SDL_AudioFormat SampleFormat(Uint16 tag, Uint16 bits) {
  if (tag == kFormatPcm && bits == 8) return AUDIO_U8;
  if (tag == kFormatPcm && bits == 16) return AUDIO_S16LSB;
  if (tag == kFormatPcm && bits == 32) return AUDIO_S32LSB;
  if (tag == kFormatFloat && bits == 32) return AUDIO_F32LSB;
  return 0;
}

}  // namespace

std::unique_ptr<WavStream> WavStream::Open(const std::filesystem::path& path,
                                           const SDL_AudioSpec& output, std::string& why) {
  std::unique_ptr<WavStream> stream(new WavStream);
  stream->file_ = SDL_RWFromFile(path.c_str(), "rb");
  SDL_RWops* file = stream->file_;
  if (!file) {
    why = SDL_GetError();
    return nullptr;
  }
  ChunkHeader riff;
  char wave[4];
  if (!ReadChunkHeader(file, riff) || !Is(riff, "RIFF") || SDL_RWread(file, wave, 1, 4) != 4 ||
      std::memcmp(wave, "WAVE", 4) != 0) {
    why = "not a WAV file";
    return nullptr;
  }
  SDL_AudioFormat format = 0;
  Uint16 channels = 0;
  Uint32 rate = 0;
  for (ChunkHeader chunk; ReadChunkHeader(file, chunk);) {
    // Taken before the body is read, so the seek below lands on the next header however much was
    // consumed. A 5-byte body starting at 20 gives 26.
    const Sint64 next = SDL_RWtell(file) + chunk.size + (chunk.size & 1);  // chunks are padded
    if (Is(chunk, "fmt ") && chunk.size >= 16) {
      Uint16 tag = SDL_ReadLE16(file);
      channels = SDL_ReadLE16(file);
      rate = SDL_ReadLE32(file);
      SDL_ReadLE32(file);  // bytes a second
      // At least 1, because later code divides by it.
      stream->blockAlign_ = std::max<int>(1, SDL_ReadLE16(file));
      const Uint16 bits = SDL_ReadLE16(file);
      // 16 bytes are already read, so skipping 8 reaches the sub-format at offset 24.
      if (tag == kFormatExtensible && chunk.size >= 40) {
        SDL_RWseek(file, 8, RW_SEEK_CUR);  // extension size, valid bits, channel mask
        tag = SDL_ReadLE16(file);          // the sub-format's first two bytes are its tag
      }
      format = SampleFormat(tag, bits);
    } else if (Is(chunk, "data")) {
      stream->dataStart_ = SDL_RWtell(file);
      stream->dataBytes_ = chunk.size;
      break;
    }
    if (SDL_RWseek(file, next, RW_SEEK_SET) < 0) break;
  }
  // The walk stops at the data chunk, so a format chunk placed after it is not seen and the file
  // is refused here.
  if (format == 0 || channels == 0 || rate == 0 || stream->dataStart_ == 0) {
    why = "not a PCM WAV file that can be streamed";
    return nullptr;
  }
  stream->converter_ =
      SDL_NewAudioStream(format, static_cast<Uint8>(channels), static_cast<int>(rate),
                         output.format, output.channels, output.freq);
  if (!stream->converter_) {
    why = SDL_GetError();
    return nullptr;
  }
  // Drops a partial last frame: 1003 bytes at 4 a frame become 1000. Reads are whole frames too,
  // so readBytes_ can meet dataBytes_ exactly.
  stream->dataBytes_ -= stream->dataBytes_ % stream->blockAlign_;
  stream->inputRate_ = static_cast<int>(rate);
  stream->outputRate_ = output.freq;
  stream->outputFrameBytes_ = SDL_AUDIO_BITSIZE(output.format) / 8 * output.channels;
  stream->silence_ = output.format == AUDIO_U8 ? 0x80 : 0;
  stream->block_.resize(kBlockBytes - kBlockBytes % stream->blockAlign_);
  stream->Restart(false);
  return stream;
}

// Also runs when Open gives up early, with either pointer still null.
WavStream::~WavStream() {
  if (converter_) SDL_FreeAudioStream(converter_);
  if (file_) SDL_RWclose(file_);
}

void WavStream::Restart(bool loop) {
  loop_ = loop;
  flushed_ = false;
  readBytes_ = 0;
  // Discards converted samples from the old position, which would otherwise play first.
  SDL_AudioStreamClear(converter_);
  SDL_RWseek(file_, dataStart_, RW_SEEK_SET);
}

bool WavStream::Feed() {
  // Wraps without flushing, so the converter sees the loop as one continuous signal.
  if (readBytes_ == dataBytes_ && loop_ && dataBytes_ > 0) {
    readBytes_ = 0;
    SDL_RWseek(file_, dataStart_, RW_SEEK_SET);
  }
  if (readBytes_ == dataBytes_) {
    if (flushed_) return false;
    flushed_ = true;  // what the converter still holds comes out now
    return SDL_AudioStreamFlush(converter_) == 0;
  }
  const size_t wanted = std::min<size_t>(block_.size(), dataBytes_ - readBytes_);
  size_t read = SDL_RWread(file_, block_.data(), 1, wanted);
  read -= read % blockAlign_;
  if (read == 0) {  // the file is shorter than its header says
    dataBytes_ = readBytes_;
    // The shortened length now equals readBytes_, so this call either wraps or flushes.
    return Feed();
  }
  readBytes_ += static_cast<Uint32>(read);
  return SDL_AudioStreamPut(converter_, block_.data(), static_cast<int>(read)) == 0;
}

void WavStream::Fill(Uint8* out, int length) {
  const int wholeFrames = length - length % outputFrameBytes_;  // the converter gives no less
  int done = 0;
  while (done < wholeFrames) {
    const int got = SDL_AudioStreamGet(converter_, out + done, wholeFrames - done);
    if (got < 0) break;
    done += got;
    // Nothing out after a successful feed just means another round; the converter may need more
    // input first.
    if (got == 0 && !Feed()) break;
  }
  std::memset(out + done, silence_, static_cast<size_t>(length - done));
}

// 100 frames from 48000 to 44100 Hz make 91.875, counted as 92.
Uint64 WavStream::OutputBytes() const {
  const Uint64 frames = dataBytes_ / blockAlign_;
  const Uint64 outputFrames =
      (frames * static_cast<Uint64>(outputRate_) + static_cast<Uint64>(inputRate_) - 1) /
      static_cast<Uint64>(inputRate_);
  return outputFrames * static_cast<Uint64>(outputFrameBytes_);
}

size_t WavStream::BytesHeld() const {
  return block_.size() + static_cast<size_t>(std::max(0, SDL_AudioStreamAvailable(converter_)));
}

}  // namespace tarn::sdl

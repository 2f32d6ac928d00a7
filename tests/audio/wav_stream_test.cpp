// A WAV clip streamed a block at a time gives the same samples as the file read whole, loops
// without a seam, and ends in silence.
#include "runtime/sdl/wav_stream.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarn::sdl {
namespace {

// Checks a streamed clip against SDL_LoadWAV's reading of the same file. ReadWhole supplies the
// reference bytes and format, and Take drains the stream through repeated Fill calls. Restart
// chooses looping or a single pass and rewinds before each byte comparison.
struct WholeClip {
  SDL_AudioSpec format{};
  std::vector<Uint8> samples;
};

// A failed load returns an empty sample list, which the caller must check. SDL owns the loaded
// buffer, so it is copied before being freed.
WholeClip ReadWhole(const std::string& path) {
  WholeClip clip;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &clip.format, &samples, &length)) {
    clip.samples.assign(samples, samples + length);
    SDL_FreeWAV(samples);
  }
  return clip;
}

std::vector<Uint8> Take(WavStream& stream, size_t bytes) {
  // The non-zero filler exposes bytes that Fill leaves unwritten, which could otherwise pass for
  // silence.
  std::vector<Uint8> out(bytes, 0xAA);
  // Odd numbers of frames, as the mixer asks for whatever is left of its buffer.
  for (size_t at = 0; at < bytes;) {
    const int piece = static_cast<int>(std::min<size_t>(bytes - at, 1021 * 4));
    stream.Fill(out.data() + at, piece);
    at += static_cast<size_t>(piece);
  }
  return out;
}

const std::string kTick = std::string(TARN_SOUNDS_DIR) + "/TIMER_TICK.wav";

TEST(WavStream, GivesTheFileSamplesThenLoopsOrFallsSilent) {
  const WholeClip whole = ReadWhole(kTick);
  ASSERT_GT(whole.samples.size(), 100'000u);
  std::string why;
  // Asking for the file's own format allows an exact byte comparison.
  auto stream = WavStream::Open(kTick, whole.format, why);
  ASSERT_TRUE(stream) << why;
  EXPECT_EQ(stream->OutputBytes(), whole.samples.size());
  EXPECT_LT(stream->BytesHeld(), whole.samples.size() / 4);
  const size_t n = whole.samples.size();

  stream->Restart(true);
  std::vector<Uint8> twice = Take(*stream, 2 * n);
  EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(), twice.begin()));
  EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(), twice.begin() + n))
      << "the second time round starts at the clip's start";

  stream->Restart(false);
  // The extra 8192 bytes run past the clip's end and must all be zero.
  std::vector<Uint8> once = Take(*stream, n + 8192);
  EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(), once.begin()));
  EXPECT_TRUE(std::all_of(once.begin() + n, once.end(), [](Uint8 b) { return b == 0; }));
}

TEST(WavStream, ConvertsToAnotherRateAndLayout) {
  const WholeClip whole = ReadWhole(kTick);
  SDL_AudioSpec output = whole.format;
  output.freq = 48000;
  output.channels = 1;
  output.format = AUDIO_F32SYS;
  std::string why;
  auto stream = WavStream::Open(kTick, output, why);
  ASSERT_TRUE(stream) << why;
  // Four bytes make one 16-bit stereo frame, so 44100 frames (176400 bytes) become 48000 mono
  // floats, or 192000 bytes. The tolerance of 8 bytes is two output frames.
  const Uint64 expected = whole.samples.size() / 4 * 48000 / 44100 * sizeof(float);
  EXPECT_NEAR(static_cast<double>(stream->OutputBytes()), static_cast<double>(expected), 8);
  std::vector<Uint8> out = Take(*stream, stream->OutputBytes());
  const float* first = reinterpret_cast<const float*>(out.data());
  const size_t count = out.size() / sizeof(float);
  EXPECT_TRUE(std::any_of(first, first + count, [](float v) { return v > 0.01f; }));
  EXPECT_TRUE(std::all_of(first, first + count, [](float v) { return v >= -1 && v <= 1; }));
}

TEST(WavStream, RefusesWhatIsNotAWavFile) {
  std::string why;
  EXPECT_FALSE(WavStream::Open(std::string(TARN_SOUNDS_DIR) + "/no_such.wav", {}, why));
  EXPECT_FALSE(why.empty());
  why.clear();
  // This source file exists but holds text, so the refusal must come from its contents.
  EXPECT_FALSE(WavStream::Open(__FILE__, {}, why));
  EXPECT_EQ(why, "not a WAV file");
}

}  // namespace
}  // namespace tarn::sdl

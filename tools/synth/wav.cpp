/*
 * Builds the whole WAV file in memory, header first and then interleaved samples, and writes it in
 * one go.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace tarn::synth {
namespace {

void PutLE(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The clamp comes after the dither, which can push a full-scale sample past 32767; the narrowing
// cast would then wrap it to the opposite sign.
std::int16_t Quantise(float sample, Rng& dither) {
  const double scaled = sample * 32767.0 + (dither.Uniform() - dither.Uniform());
  return static_cast<std::int16_t>(std::clamp(std::lround(scaled), -32768l, 32767l));
}

}  // namespace

bool WriteWav(const std::filesystem::path& path, const Buffer& buffer) {
  constexpr std::uint32_t kChannels = 2, kBytesPerSample = 2;
  const auto dataBytes = static_cast<std::uint32_t>(buffer.Frames() * kChannels * kBytesPerSample);
  std::string bytes = "RIFF";
  // This size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data chunk's header make 36.
  PutLE(bytes, 36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  PutLE(bytes, 16, 4);
  PutLE(bytes, 1, 2);  // integer PCM
  PutLE(bytes, kChannels, 2);
  PutLE(bytes, kRate, 4);
  PutLE(bytes, kRate * kChannels * kBytesPerSample, 4);
  PutLE(bytes, kChannels * kBytesPerSample, 2);
  PutLE(bytes, 8 * kBytesPerSample, 2);
  bytes += "data";
  PutLE(bytes, dataBytes, 4);
  // Both channels draw from this one generator, so the left-then-right order affects the bytes.
  Rng dither(0x7a124e);
  for (std::size_t i = 0; i < buffer.Frames(); ++i) {
    PutLE(bytes, static_cast<std::uint16_t>(Quantise(buffer.left[i], dither)), 2);
    PutLE(bytes, static_cast<std::uint16_t>(Quantise(buffer.right[i], dither)), 2);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here lets a failed open or a late write error show in the result.
  return static_cast<bool>(out.flush());
}

}  // namespace tarn::synth

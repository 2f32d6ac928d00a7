// Writes a buffer as a 16-bit stereo PCM WAV file at the synthesiser's rate.
#pragma once

#include <filesystem>

#include "dsp.h"

namespace tarn::synth {

// Quantises with a little triangular dither (seeded, so the bytes never change). False when the
// file cannot be written.
bool WriteWav(const std::filesystem::path& path, const Buffer& buffer);

}  // namespace tarn::synth

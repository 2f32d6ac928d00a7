// Renders the game's sound clips into the folder given on the command line, as WAV files named
// by the clip names the game plays. Each clip has its own seeds, so rendering them side by side
// changes no byte.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "dsp.h"
#include "effects.h"
#include "music.h"
#include "wav.h"

namespace {

struct Clip {
  const char* name;
  tarn::synth::Buffer (*render)();
  double peakDb;  // taps and ticks come often, so they sit lower than the rest
};

constexpr Clip kClips[] = {
    {"BOTTON_TAP_SOUND", tarn::synth::RenderTap, -6},
    {"KILL_SOUND", tarn::synth::RenderCapture, -3},
    {"WINNING_SOUND", tarn::synth::RenderGameOver, -3},
    {"CHEERUP_SOUND", tarn::synth::RenderCheer, -3},
    {"TIMER_TICK", tarn::synth::RenderTick, -6},
    {"track_0", tarn::synth::RenderTrack0, -3},
    {"track_1", tarn::synth::RenderTrack1, -3},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  try {
    std::filesystem::create_directories(folder);
    std::vector<std::future<bool>> written;
    for (const Clip& clip : kClips) {
      written.push_back(std::async(std::launch::async, [&folder, &clip] {
        tarn::synth::Buffer buffer = clip.render();
        tarn::synth::Normalise(buffer, clip.peakDb);
        const std::filesystem::path path = folder / (std::string(clip.name) + ".wav");
        if (tarn::synth::WriteWav(path, buffer)) return true;
        std::fprintf(stderr, "synth: cannot write %s\n", path.c_str());
        return false;
      }));
    }
    bool ok = true;
    for (auto& result : written) ok = result.get() && ok;
    if (!ok) return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "synth: %s\n", error.what());
    return 1;
  }
  return 0;
}

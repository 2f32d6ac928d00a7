// The desktop runtime: the game in a window, drawn with SDL2, with mouse, touch and keyboard input,
// SDL_mixer sound and the desktop's device services.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/engine/engine.h"

namespace tarn::sdl {

// What a run has done so far: frames run, and the frames among them that were drawn and shown.
struct FrameCounts {
  int64_t frames = 0;
  int64_t presents = 0;
};

struct DesktopOptions {
  std::string title = "Tarn";
  int windowWidth = 450;
  int windowHeight = 800;
  bool networkReachable = true;
  std::string soundsFolder;  // the .wav clips; "": none
  // Set: writes a PNG of the canvas as drawn after that many frames (at least one) and returns.
  std::string screenshotPath;
  int screenshotAfterFrames = 0;
  FrameCounts* counts = nullptr;  // set: kept up to date during the run
};

// Whether a window can be opened here; otherwise why not, in a few words.
bool DisplayAvailable(std::string& why);

// Runs the engine's frames in a window until the game quits or the window is closed (0), or
// until the screenshot is written (0; 1 when it cannot be). 1 when no window can be opened.
// When nothing moves it sleeps until input, a wake from another thread, or the next due timer.
int RunDesktop(engine::Engine& engine, const DesktopOptions& options);

}  // namespace tarn::sdl

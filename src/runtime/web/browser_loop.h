// The browser runtime's frame loop: the engine's frames on the page's animation frames (only
// while something moves, as on the desktop), the page's input applied in the input phase, the
// draw list painted on the canvas. The page can run an automation script through it, on the
// wall clock, with the same driver as headless runs.
#pragma once

#include <string>

#include "runtime/engine/engine.h"

namespace tarn::web {

// Installs the browser's device and audio, starts the first scene and runs the engine from the
// page's event loop. Returns at once; the loop lives as long as the page. Held, no frame runs
// before the first script does, so that a script meets the scene as a headless run does.
void RunInBrowser(engine::Engine& engine, const std::string& firstScene, bool held);

}  // namespace tarn::web

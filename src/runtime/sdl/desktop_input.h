// Turns SDL events into the game's input: mouse and touch as canvas pointer gestures, the mouse
// wheel over scroll views, the back key (Escape), typing, and the app going to the background and
// back. Events are gathered between frames and
// applied in the input phase of the next one.
#pragma once

#include <SDL_events.h>

#include <string>
#include <vector>

#include "runtime/sdl/canvas_view.h"
#include "runtime/ui/input_queue.h"

namespace tarn::engine {
class Engine;
}
namespace tarn::ui {
class UiSystem;
}

namespace tarn::sdl {

class DesktopInput {
 public:
  // Takes an event; true when it was input for the game. `view` and `pixelsPerPoint` place
  // window positions on the canvas.
  bool Take(const SDL_Event& event, const CanvasView& view, float pixelsPerPoint);
  // Hands what was gathered to the engine and the UI, in order.
  void Apply(engine::Engine& engine, ui::UiSystem& ui);

 private:
  using Kind = ui::InputQueue::Kind;

  ui::InputQueue queue_;
  bool mouseDown_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
};

}  // namespace tarn::sdl

// The player's input gathered between frames (pointer gestures, the wheel, typing, the back key,
// the app going to the background and back) and handed to the engine and the UI in the input
// phase of the next frame. The desktop and the browser runtimes fill it from their own events.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace tarn::engine {
class Engine;
}

namespace tarn::ui {

class UiSystem;

class InputQueue {
 public:
  enum class Kind { Down, Move, Up, Wheel, Text, Backspace, Enter, Back, Pause, Resume };

  // at: canvas units; delta: for Wheel, how far the content moves (canvas units, y up).
  void Add(Kind kind, Vector2 at = {}, Vector2 delta = {}, std::string text = {});
  bool Empty() const { return actions_.empty(); }
  void Clear() { actions_.clear(); }
  // Hands what was gathered to the engine and the UI, in order.
  void Apply(engine::Engine& engine, UiSystem& ui);

 private:
  struct Action {
    Kind kind;
    Vector2 at{};
    Vector2 delta{};
    std::string text;
  };
  std::vector<Action> actions_;
};

}  // namespace tarn::ui

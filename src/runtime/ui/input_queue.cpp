/*
 * Replays the gathered input in order, sending pointer, wheel and typing actions to the UI and the
 * back key and pause changes to the engine, then empties the queue.
 */
#include "runtime/ui/input_queue.h"

#include "runtime/engine/engine.h"
#include "runtime/ui/ui_system.h"

namespace tarn::ui {

void InputQueue::Add(Kind kind, Vector2 at, Vector2 delta, std::string text) {
  // Only the newest position of a run of moves matters.
  if (kind == Kind::Move && !actions_.empty() && actions_.back().kind == Kind::Move) {
    // Down, Move a, Move b, Up is stored as Down, Move b, Up. A move after another kind gets its
    // own entry, so presses and releases keep their place among the moves.
    actions_.back().at = at;
    return;
  }
  actions_.push_back({kind, at, delta, std::move(text)});
}

void InputQueue::Apply(engine::Engine& engine, UiSystem& ui) {
  for (const Action& action : actions_) {
    switch (action.kind) {
      case Kind::Down:
        ui.PointerDown(action.at);
        break;
      case Kind::Move:
        ui.PointerMove(action.at);
        break;
      case Kind::Up:
        ui.PointerUp(action.at);
        break;
      case Kind::Wheel:
        ui.Wheel(action.at, action.delta);
        break;
      case Kind::Text:
        ui.TypeText(action.text);
        break;
      case Kind::Backspace:
        ui.Backspace();
        break;
      case Kind::Enter:
        ui.Enter();
        break;
      case Kind::Back:
        engine.PressBackKey();
        break;
      case Kind::Pause:
        engine.SetApplicationPaused(true);
        break;
      case Kind::Resume:
        engine.SetApplicationPaused(false);
        break;
    }
  }
  actions_.clear();
}

}  // namespace tarn::ui

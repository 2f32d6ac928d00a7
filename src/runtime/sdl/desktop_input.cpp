#include "runtime/sdl/desktop_input.h"

#include "runtime/engine/engine.h"
#include "runtime/ui/ui_system.h"

namespace tarn::sdl {
namespace {

// Canvas units the content moves for one notch of the wheel.
constexpr float kWheelStep = 80;

}  // namespace

void DesktopInput::Pointer(Kind kind, Vector2 at) {
  // Only the newest position of a run of moves matters.
  if (kind == Kind::Move && !actions_.empty() && actions_.back().kind == Kind::Move) {
    actions_.back().at = at;
    return;
  }
  actions_.push_back({kind, at, {}});
}

bool DesktopInput::Take(const SDL_Event& event, const CanvasView& view, float pixelsPerPoint) {
  auto mouseAt = [&](int x, int y) {
    return view.ToCanvas(x * pixelsPerPoint, y * pixelsPerPoint);
  };
  // Finger positions are fractions of the window, and so of the drawable.
  auto fingerAt = [&](float x, float y) {
    return view.ToCanvas(x * view.drawableWidth, y * view.drawableHeight);
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Touches arrive as finger events too; the mouse copies SDL makes of them are dropped.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
          fingerDown_)
        return false;
      mouseDown_ = true;
      Pointer(Kind::Down, mouseAt(event.button.x, event.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
      Pointer(Kind::Move, mouseAt(event.motion.x, event.motion.y));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
          !mouseDown_)
        return false;
      mouseDown_ = false;
      Pointer(Kind::Up, mouseAt(event.button.x, event.button.y));
      return true;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      // Turned away from the user, the wheel goes back up the text: the content moves down.
      const Vector2 delta{-event.wheel.preciseX * flip * kWheelStep,
                          -event.wheel.preciseY * flip * kWheelStep};
      if (delta.x == 0 && delta.y == 0) return false;
      actions_.push_back({Kind::Wheel, mouseAt(event.wheel.mouseX, event.wheel.mouseY), {}, delta});
      return true;
    }
    case SDL_FINGERDOWN:
      // One finger at a time drives the pointer; the others are ignored until it lifts.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerDown_ || mouseDown_) return false;
      fingerDown_ = true;
      finger_ = event.tfinger.fingerId;
      Pointer(Kind::Down, fingerAt(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_FINGERMOTION:
      if (!fingerDown_ || event.tfinger.fingerId != finger_) return false;
      Pointer(Kind::Move, fingerAt(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_FINGERUP:
      if (!fingerDown_ || event.tfinger.fingerId != finger_) return false;
      fingerDown_ = false;
      Pointer(Kind::Up, fingerAt(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_TEXTINPUT:
      actions_.push_back({Kind::Text, {}, event.text.text});
      return true;
    case SDL_KEYDOWN: {
      const SDL_Scancode key = event.key.keysym.scancode;
      if (key == SDL_SCANCODE_BACKSPACE) {
        actions_.push_back({Kind::Backspace, {}, {}});  // held down, it keeps deleting
        return true;
      }
      if (event.key.repeat) return false;
      if (key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_AC_BACK) {
        actions_.push_back({Kind::Back, {}, {}});
        return true;
      }
      if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) {
        actions_.push_back({Kind::Enter, {}, {}});
        return true;
      }
      return false;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        actions_.push_back({Kind::Pause, {}, {}});
        return true;
      }
      if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
        actions_.push_back({Kind::Resume, {}, {}});
        return true;
      }
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      actions_.push_back({Kind::Pause, {}, {}});
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      actions_.push_back({Kind::Resume, {}, {}});
      return true;
    default:
      return false;
  }
}

void DesktopInput::Apply(engine::Engine& engine, ui::UiSystem& ui) {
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

}  // namespace tarn::sdl

#include "runtime/sdl/desktop_input.h"

namespace tarn::sdl {
namespace {

// Canvas units the content moves for one notch of the wheel.
constexpr float kWheelStep = 80;

}  // namespace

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
      queue_.Add(Kind::Down, mouseAt(event.button.x, event.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
      queue_.Add(Kind::Move, mouseAt(event.motion.x, event.motion.y));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
          !mouseDown_)
        return false;
      mouseDown_ = false;
      queue_.Add(Kind::Up, mouseAt(event.button.x, event.button.y));
      return true;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      // Turned away from the user, the wheel goes back up the text: the content moves down.
      const Vector2 delta{-event.wheel.preciseX * flip * kWheelStep,
                          -event.wheel.preciseY * flip * kWheelStep};
      if (delta.x == 0 && delta.y == 0) return false;
      queue_.Add(Kind::Wheel, mouseAt(event.wheel.mouseX, event.wheel.mouseY), delta);
      return true;
    }
    case SDL_FINGERDOWN:
      // One finger at a time drives the pointer; the others are ignored until it lifts.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerDown_ || mouseDown_) return false;
      fingerDown_ = true;
      finger_ = event.tfinger.fingerId;
      queue_.Add(Kind::Down, fingerAt(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_FINGERMOTION:
      if (!fingerDown_ || event.tfinger.fingerId != finger_) return false;
      queue_.Add(Kind::Move, fingerAt(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_FINGERUP:
      if (!fingerDown_ || event.tfinger.fingerId != finger_) return false;
      fingerDown_ = false;
      queue_.Add(Kind::Up, fingerAt(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_TEXTINPUT:
      queue_.Add(Kind::Text, {}, {}, event.text.text);
      return true;
    case SDL_KEYDOWN: {
      const SDL_Scancode key = event.key.keysym.scancode;
      if (key == SDL_SCANCODE_BACKSPACE) {
        queue_.Add(Kind::Backspace);  // held down, it keeps deleting
        return true;
      }
      if (event.key.repeat) return false;
      if (key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_AC_BACK) {
        queue_.Add(Kind::Back);
        return true;
      }
      if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) {
        queue_.Add(Kind::Enter);
        return true;
      }
      return false;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        queue_.Add(Kind::Pause);
        return true;
      }
      if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
        queue_.Add(Kind::Resume);
        return true;
      }
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      queue_.Add(Kind::Pause);
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      queue_.Add(Kind::Resume);
      return true;
    default:
      return false;
  }
}

void DesktopInput::Apply(engine::Engine& engine, ui::UiSystem& ui) {
  queue_.Apply(engine, ui);
}

}  // namespace tarn::sdl

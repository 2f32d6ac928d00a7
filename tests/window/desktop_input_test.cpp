// SDL events turned into the game's input, without a window: positions land on the canvas through
// the letterbox (and HiDPI), touch copies are dropped, keys and minimising reach the engine.
#include "runtime/sdl/desktop_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui.h"
#include "runtime/engine/engine.h"
#include "runtime/ui/ui_system.h"

namespace tarn::sdl {
namespace {

// Records what reaches one object, so a test can tell a delivered event from a dropped one. Taps
// and pauses are counted as they are called; the back key is polled once per Update, so a frame
// adds at most one to backKeys.
class Counter : public Component {
 public:
  int taps = 0, backKeys = 0;
  std::vector<bool> pauses;
  void OnTap() override { ++taps; }
  void Update() override { backKeys += Input::GetBackKeyDown(); }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

class DesktopInputTest : public ::testing::Test {
 protected:
  // Two colliders of size 100 are centred 400 canvas units apart, so a point on one cannot tap the
  // other. Index 0 is the right one and index 1 the left one. The scene is started and run for one
  // frame before a test sends its first event.
  void SetUp() override {
    engine_.RegisterScene("Input", [this] {
      for (int i = 0; i < 2; ++i) {
        GameObject* o = CreateObject(i == 0 ? "Right" : "Left");
        o->transform.localPosition = {i == 0 ? 200.0f : -200.0f, 0, 0};
        o->AddComponent<BoxCollider>()->size = {100, 100};
        targets_[i] = o->AddComponent<Counter>();
      }
    });
    ASSERT_TRUE(engine_.StartScene("Input"));
    engine_.Frame(1.0 / 60);
  }

  // Feeds the events and runs one frame with them.
  void Feed(const std::vector<SDL_Event>& events, const CanvasView& view, float pixelsPerPoint) {
    // Every event of the list is taken before the frame starts, so a press and its release can
    // share one frame and still have to count as a tap.
    for (const SDL_Event& e : events) input_.Take(e, view, pixelsPerPoint);
    // Apply runs in the callback handed to Frame, so the collected input reaches the engine and
    // the UI as part of that frame.
    engine_.Frame(1.0 / 60, [&] { input_.Apply(engine_, ui::UiSystem::Shared()); });
  }

  // Button events carry window points, while px is in drawable pixels, hence the division. At 2
  // pixels per point, pixel 1001 becomes point 500; the fraction lost is tiny beside a target 100
  // units wide.
  static SDL_Event Mouse(Uint32 type, SDL_FPoint px, float pixelsPerPoint = 1, Uint32 which = 0,
                         Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = static_cast<int>(px.x / pixelsPerPoint);
    e.button.y = static_cast<int>(px.y / pixelsPerPoint);
    return e;
  }
  // Touch positions are fractions of the window, so they need no pixelsPerPoint: pixel 400 of a
  // drawable 800 wide is 0.5. The touch device id matters too, because SDL_MOUSE_TOUCHID marks a
  // touch made from a mouse click.
  static SDL_Event Finger(Uint32 type, SDL_FPoint px, const CanvasView& view, SDL_FingerID id,
                          SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = px.x / view.drawableWidth;
    e.tfinger.y = px.y / view.drawableHeight;
    return e;
  }
  // The scancode is filled in but not the key symbol, so the tests hold the input to recognising
  // keys by scancode.
  static SDL_Event Key(SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
  }

  engine::Engine engine_;
  DesktopInput input_;
  // Not owned: the objects belong to the running scene. The pointers are null until the scene's
  // builder has run.
  Counter* targets_[2] = {};
};

TEST_F(DesktopInputTest, ClicksLandOnTheCanvasThroughTheLetterboxAndHiDpi) {
  struct Case {
    const char* what;
    int width, height;
    float pixelsPerPoint;
  };
  for (const Case c : {Case{"portrait", 450, 800, 1}, Case{"landscape", 800, 600, 1},
                       Case{"HiDPI landscape", 1600, 1200, 2}}) {
    const CanvasView view = CanvasView::Fit(c.width, c.height);
    const SDL_FPoint right = view.ToPixels({200, 0});
    // The scene is not restarted between cases, so taps add up and each case is measured against
    // the count before it.
    const int before = targets_[0]->taps;
    Feed({Mouse(SDL_MOUSEBUTTONDOWN, right, c.pixelsPerPoint),
          Mouse(SDL_MOUSEBUTTONUP, right, c.pixelsPerPoint)},
         view, c.pixelsPerPoint);
    EXPECT_EQ(targets_[0]->taps, before + 1) << c.what;
  }
  EXPECT_EQ(targets_[1]->taps, 0);
}

TEST_F(DesktopInputTest, OneFingerTapsAndCopiesOfTouchesOrOtherButtonsDoNot) {
  const CanvasView view = CanvasView::Fit(800, 600);
  // The one real touch aims at the left target and everything to be ignored aims at the right one,
  // so an event that slips through shows up in targets_[0].
  const SDL_FPoint left = view.ToPixels({-200, 0}), right = view.ToPixels({200, 0});
  // The order counts. Finger 4 is still down while finger 5 and the mouse copies come and go, and
  // its tap must survive them. The touch copies and right clicks come after its release, so they
  // have to be refused for what they are and not because another finger is down.
  Feed({Finger(SDL_FINGERDOWN, left, view, 4),
        // A second finger while the first is down is ignored, and so are mouse copies.
        Finger(SDL_FINGERDOWN, right, view, 5), Finger(SDL_FINGERUP, right, view, 5),
        Mouse(SDL_MOUSEBUTTONDOWN, right, 1, SDL_TOUCH_MOUSEID),
        Mouse(SDL_MOUSEBUTTONUP, right, 1, SDL_TOUCH_MOUSEID), Finger(SDL_FINGERUP, left, view, 4),
        // Touch copies of mouse clicks and right clicks are not taps either.
        Finger(SDL_FINGERDOWN, right, view, 6, SDL_MOUSE_TOUCHID),
        Finger(SDL_FINGERUP, right, view, 6, SDL_MOUSE_TOUCHID),
        Mouse(SDL_MOUSEBUTTONDOWN, right, 1, 0, SDL_BUTTON_RIGHT),
        Mouse(SDL_MOUSEBUTTONUP, right, 1, 0, SDL_BUTTON_RIGHT)},
       view, 1);
  EXPECT_EQ(targets_[1]->taps, 1);
  EXPECT_EQ(targets_[0]->taps, 0);
}

TEST_F(DesktopInputTest, BackKeysAndMinimisingReachTheEngine) {
  const CanvasView view = CanvasView::Fit(450, 800);
  // Each key gets a frame of its own, since Counter can add no more than one per frame and two
  // presses in one frame would look like one.
  Feed({Key(SDL_SCANCODE_ESCAPE)}, view, 1);
  Feed({Key(SDL_SCANCODE_ESCAPE, true)}, view, 1);  // a held key is pressed once
  Feed({Key(SDL_SCANCODE_AC_BACK)}, view, 1);
  Feed({Key(SDL_SCANCODE_A)}, view, 1);
  // Escape adds one, its repeat none, the back key one and the letter none.
  EXPECT_EQ(targets_[0]->backKeys, 2);

  SDL_Event minimised{}, restored{}, background{}, foreground{};
  minimised.type = restored.type = SDL_WINDOWEVENT;
  minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
  restored.window.event = SDL_WINDOWEVENT_RESTORED;
  background.type = SDL_APP_WILLENTERBACKGROUND;
  foreground.type = SDL_APP_DIDENTERFOREGROUND;
  // Each change of state is also fed in its own frame, so that a pause and the resume after it
  // cannot cancel out before the components hear of them.
  Feed({minimised}, view, 1);
  EXPECT_TRUE(engine_.ApplicationPaused());
  Feed({restored}, view, 1);
  Feed({background}, view, 1);
  Feed({foreground}, view, 1);
  EXPECT_FALSE(engine_.ApplicationPaused());
  // The exact list shows that both pairs of events pause and resume, in order, with no report
  // doubled.
  EXPECT_EQ(targets_[0]->pauses, (std::vector<bool>{true, false, true, false}));
}

TEST_F(DesktopInputTest, TypingGoesToTheFocusedField) {
  GameObject* o = CreateObject("Field");
  auto* field = o->AddComponent<UIInput>();
  int submits = 0;
  field->onSubmit.emplace_back(nullptr, [&] { ++submits; });
  const CanvasView view = CanvasView::Fit(450, 800);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The last two bytes are a single accented character, so the text has three characters in four
  // bytes.
  SDL_strlcpy(text.text.text, "ab\xC3\xA9", sizeof text.text.text);
  Feed({text}, view, 1);
  EXPECT_EQ(field->value, "") << "no field has the focus";
  field->SetSelected(true);
  // The value goes from "ab\xC3\xA9" to "ab", then to "a" by the repeated backspace, then the text
  // is added again. A backspace must take a whole character: removing one byte would leave half of
  // the accented letter behind. Repeats count for backspace but not for Enter, so there is one
  // submit.
  Feed({text, Key(SDL_SCANCODE_BACKSPACE), Key(SDL_SCANCODE_BACKSPACE, true), text,
        Key(SDL_SCANCODE_RETURN), Key(SDL_SCANCODE_KP_ENTER, true)},
       view, 1);
  EXPECT_EQ(field->value, "aab\xC3\xA9");
  EXPECT_EQ(submits, 1);
}

TEST_F(DesktopInputTest, TheWheelScrollsTheViewUnderTheMouse) {
  GameObject* o = CreateObject("Scroll");
  auto* panel = o->AddComponent<UIPanel>();
  panel->clipping = true;
  // The window reaches from -150 to 150. The content is 3000 tall, so with its centre at -1350 its
  // top edge is at -1350 + 1500 = 150.
  panel->clipSize = {300, 300};
  o->AddComponent<UIScrollView>();
  GameObject* content = CreateObject("Content", o);
  content->AddComponent<UISprite>()->SetSize(300, 3000);
  content->transform.localPosition = {0, -1350, 0};  // top edge at the window's top
  const CanvasView view = CanvasView::Fit(450, 800);
  // A frame without events lets the new components run before the first wheel event.
  Feed({}, view, 1);

  auto wheel = [&](float y, SDL_FPoint at, Uint32 direction = SDL_MOUSEWHEEL_NORMAL,
                   Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.direction = direction;
    // The whole-number field cuts -0.5 to 0, so half a notch can be seen in preciseY alone.
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    e.wheel.mouseX = static_cast<Sint32>(at.x);
    e.wheel.mouseY = static_cast<Sint32>(at.y);
    return e;
  };
  const SDL_FPoint inside = view.ToPixels({0, 0}), outside = view.ToPixels({0, 300});
  struct Case {
    const char* what;
    SDL_Event event;
    float position;  // of the view afterwards
  };
  // The cases share one view and build on each other at 80 units a notch: two notches give 160,
  // one back 80, a flipped one 160 again, and half a notch 200. The last two must leave it at 200.
  for (const Case& c : {
           Case{"toward the user: on down the text", wheel(-2, inside), 160},
           Case{"away from the user: back up", wheel(1, inside), 80},
           Case{"flipped by the system", wheel(1, inside, SDL_MOUSEWHEEL_FLIPPED), 160},
           Case{"half a notch of a touchpad", wheel(-0.5f, inside), 200},
           Case{"over no scroll view", wheel(-1, outside), 200},
           Case{"a touch's copy", wheel(-1, inside, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID), 200},
       }) {
    Feed({c.event}, view, 1);
    // The view scrolls by moving its own object, so the object's y is the scroll position.
    EXPECT_NEAR(o->transform.localPosition.y, c.position, 0.01) << c.what;
  }
}

}  // namespace
}  // namespace tarn::sdl

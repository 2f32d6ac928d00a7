/*
 * Drives the shared UiSystem with taps, drags, wheel turns and typed text, and checks which object
 * answers. Each test builds its scene from buttons that count their taps or from a scroll window,
 * sends input at canvas points and reads the counters, positions and focus. Alerts belong to the
 * shared system and not to a scene, and while one is open it keeps taps from the objects below.
 * Some effects need a frame to run before they can be read.
 */
#include "engine/fixture.h"
#include "platform/alerts.h"
#include "platform/ui.h"
#include "runtime/ui/ui_system.h"

namespace tarn::testing {
namespace {

using ui::UiSystem;

class TapTest : public EngineTest {
 protected:
  // The shared system outlives the test, so an alert left open by a failed check would swallow the
  // taps of the next one.
  ~TapTest() override { UiSystem::Shared().CloseAllAlerts(); }

  // A 100 x 100 button at (x, y) with a sprite of the given depth that counts its taps.
  GameObject* Button(const std::string& name, float x, float y, int depth, int* taps,
                     GameObject* parent = nullptr) {
    GameObject* o = CreateObject(name, parent);
    o->transform.localPosition = {x, y, 0};
    o->AddComponent<UISprite>()->depth = depth;
    auto* button = o->AddComponent<UIButton>();
    // The lambda keeps the pointer, so the counter must live as long as the button can be tapped.
    button->onClick.emplace_back(nullptr, [taps](GameObject*) { ++*taps; });
    return o;
  }
  // A 400 x 400 window at the origin onto 1000 units of content, its top at the window's top.
  UIScrollView* ScrollWindow() {
    GameObject* view = CreateObject("scroll");
    auto* panel = view->AddComponent<UIPanel>();
    panel->clipping = true;
    panel->clipSize = {400, 400};
    GameObject* content = CreateObject("content", view);
    content->AddComponent<UISprite>()->SetSize(400, 1000);
    // The content is 1000 high about its centre, so at -300 it reaches from 200 down to -800. Its
    // top meets the window's top at 200, and 1000 - 400 = 600 units are left to scroll.
    content->transform.localPosition = {0, -300, 0};
    return view->AddComponent<UIScrollView>();
  }
};

TEST_F(TapTest, FrontMostEnabledAreaReceivesTheTap) {
  int back = 0, front = 0, disabled = 0, flat = 0;
  Button("back", 0, 0, 1, &back);
  GameObject* frontObject = Button("front", 20, 0, 5, &front);
  GameObject* disabledObject = Button("disabled", 0, 0, 9, &disabled);
  // The disabled button and the flat one have higher depths than the front one, 9 and 10 against
  // 5, so either would win the tap if it still counted.
  disabledObject->GetComponent<UIButton>()->SetIsEnabled(false);
  GameObject* flatObject = Button("flat", 0, 0, 10, &flat);
  flatObject->transform.localScale = {0, 0, 1};  // a hidden board point: shrunk to nothing

  auto& ui = UiSystem::Shared();
  EXPECT_EQ(ui.HitTest({10, 0}), frontObject);
  ui.Tap({10, 0});
  // The back button covers x from -50 to 50 and the front one, centred at 20, from -30 to 70.
  ui.Tap({-45, 0});  // only the back button covers this point
  EXPECT_EQ(front, 1);
  EXPECT_EQ(back, 1);
  EXPECT_EQ(disabled + flat, 0);
  EXPECT_EQ(ui.HitTest({300, 300}), nullptr);

  // A higher panel is in front whatever the widget depths.
  int overlay = 0;
  GameObject* panel = CreateObject("overlay");
  panel->AddComponent<UIPanel>()->depth = 2;
  // The cover has widget depth 0 against the front button's 5, so only its panel's depth can put
  // it ahead.
  Button("cover", 0, 0, 0, &overlay, panel);
  ui.Tap({10, 0});
  EXPECT_EQ(overlay, 1);
  EXPECT_EQ(front, 1);
}

// Both buttons cover the point at the same depth, so the order of creation decides: the later one
// lies on top.
TEST_F(TapTest, EqualDepthGoesToTheLaterObject) {
  int first = 0, second = 0;
  Button("first", 0, 0, 3, &first);
  Button("second", 0, 0, 3, &second);
  UiSystem::Shared().Tap({0, 0});
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);
}

TEST_F(TapTest, AlertTakesEveryTapAndHandsBackTheButtonText) {
  int taps = 0;
  Button("b", 0, 0, 1, &taps);
  std::string pressed;
  ShowAlert("Title", "Leave the game?", {"Yes", "Cancel"},
            [&](const std::string& button) { pressed = button; });
  auto& ui = UiSystem::Shared();
  EXPECT_TRUE(IsAlertOpen());
  // While an alert is open no object is hit, not even one right under the point.
  EXPECT_EQ(ui.HitTest({0, 0}), nullptr);
  ui.Tap({0, 0});
  EXPECT_EQ(taps, 0);
  // A text that is on none of the buttons presses nothing and leaves the alert open for the tap
  // below.
  EXPECT_FALSE(ui.PressAlertButton("No"));
  const ui::AlertLayout layout = ui.LayoutTopAlert();
  // The centres come in the order in which the button texts were given, so index 1 is "Cancel".
  ui.Tap(layout.buttonCenters[1]);
  EXPECT_EQ(pressed, "Cancel");
  EXPECT_FALSE(IsAlertOpen());
  ui.Tap({0, 0});
  EXPECT_EQ(taps, 1);
}

TEST_F(TapTest, ASecondAlertWaitsBehindTheOpenOneUntilItCloses) {
  std::vector<std::string> pressed;
  ShowAlert("", "First", {"OK"}, [&](const std::string& b) { pressed.push_back("First " + b); });
  // The two button texts differ only in case, so pressing "Ok" while "OK" is showing also proves
  // that the match is exact.
  ShowAlert("", "Second", {"Ok"}, [&](const std::string& b) { pressed.push_back("Second " + b); });
  auto& ui = UiSystem::Shared();
  ASSERT_NE(ui.TopAlert(), nullptr);
  EXPECT_EQ(ui.TopAlert()->message, "First");
  EXPECT_FALSE(ui.PressAlertButton("Ok")) << "the second's button is not showing yet";
  ui.Tap(ui.LayoutTopAlert().buttonCenters[0]);
  ASSERT_NE(ui.TopAlert(), nullptr);
  EXPECT_EQ(ui.TopAlert()->message, "Second");
  EXPECT_TRUE(ui.PressAlertButton("Ok"));
  EXPECT_FALSE(IsAlertOpen());
  EXPECT_EQ(pressed, (std::vector<std::string>{"First OK", "Second Ok"}));
}

TEST_F(TapTest, InputFieldTakesFocusValidatesAndLimits) {
  GameObject* field = CreateObject("field");
  auto* input = field->AddComponent<UIInput>();
  // The field has no sprite, so the collider gives it the area that a tap can hit.
  field->AddComponent<BoxCollider>()->size = {300, 60};
  auto* label = CreateObject("lbl", field)->AddComponent<UILabel>();
  input->label = label;
  input->defaultText = "Enter name";
  input->characterLimit = 5;
  input->validation = UIInput::Validation::Alphanumeric;
  int changes = 0, submits = 0;
  input->onChange.emplace_back(nullptr, [&] { ++changes; });
  input->onSubmit.emplace_back(nullptr, [&] { ++submits; });
  Frames(1);
  // With no value yet, the label shows the default text once a frame has run.
  EXPECT_EQ(label->text, "Enter name");

  auto& ui = UiSystem::Shared();
  ui.Tap({0, 0});
  EXPECT_TRUE(input->isSelected());
  ui.TypeText("ab c!");
  ui.TypeText("défg");  // only letters and digits, five at most
  // The first text leaves "abc" without its space and "!". The second loses "é", which is not a
  // plain letter here, then adds "d" and "f" to reach five characters, so "g" is dropped.
  EXPECT_EQ(input->value, "abcdf");
  ui.Backspace();
  ui.Enter();
  EXPECT_EQ(input->value, "abcd");
  // One change for each call that altered the value, not for each character: two of typing and one
  // Backspace. Enter counts as a submit alone.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(submits, 1);
  ui.Tap({0, 500});  // elsewhere: focus goes
  EXPECT_FALSE(input->isSelected());
  ui.TypeText("x");
  EXPECT_EQ(input->value, "abcd");

  // The limit counts characters, not bytes.
  input->validation = UIInput::Validation::None;
  // Each "é" is two bytes in UTF-8, so the five that stay are ten bytes, and Backspace must take
  // away both bytes of the last one.
  input->SetValue("éééééé");
  EXPECT_EQ(input->value, "ééééé");
  input->Backspace();
  EXPECT_EQ(input->value, "éééé");
}

TEST_F(TapTest, DragMovesTheScrollViewAndAShortPressIsATap) {
  UIScrollView* scroll = ScrollWindow();
  GameObject* view = scroll->gameObject();
  auto* panel = view->GetComponent<UIPanel>();

  auto& ui = UiSystem::Shared();
  ui.PointerDown({0, 0});
  // A move of 50 units turns the press into a drag, while the move by 5 and 5 further down is
  // still a tap. The threshold lies between them.
  ui.PointerMove({0, 50});
  EXPECT_TRUE(scroll->isDragging);
  ui.PointerMove({0, 2000});  // far beyond the end: held at the content's bottom
  ui.PointerUp({0, 2000});
  EXPECT_FALSE(scroll->isDragging);
  // The view stops at 600, the 1000 units of content less the 400 of the window.
  EXPECT_NEAR(view->transform.localPosition.y, 600, 0.01);
  EXPECT_NEAR(panel->clipOffset.y, -600, 0.01);

  int taps = 0;
  // At y = 400 the button lies above the window, whose top is at 200, so the press does not land
  // on the scroll view.
  Button("tap", 0, 400, 1, &taps);
  ui.PointerDown({0, 400});
  ui.PointerMove({5, 405});
  ui.PointerUp({5, 405});
  EXPECT_EQ(taps, 1);
}

TEST_F(TapTest, WheelMovesTheScrollViewUnderThePointerAndCountsAsADragForItsFrame) {
  UIScrollView* scroll = ScrollWindow();
  GameObject* view = scroll->gameObject();
  auto* panel = view->GetComponent<UIPanel>();
  Frames(1);

  auto& ui = UiSystem::Shared();
  struct WheelCase {
    const char* what;
    Vector2 at, delta;
    float expected;  // the view's position afterwards
  };
  // The cases run on one view and each starts where the last one ended: 0 + 240 = 240, 240 - 80 =
  // 160, no change outside the window, then held at 600 and at 0. Their order cannot change
  // without new expected values.
  for (const WheelCase& c : {
           WheelCase{"down the text", {0, 0}, {0, 240}, 240},
           WheelCase{"back up", {0, 100}, {0, -80}, 160},
           WheelCase{"outside the window", {0, 300}, {0, 80}, 160},
           WheelCase{"far beyond the end", {0, 0}, {0, 5000}, 600},
           WheelCase{"far beyond the top", {0, 0}, {0, -5000}, 0},
       }) {
    bool draggedInItsFrame = false;
    // The wheel turns inside the frame, because its drag is over once the frame ends. The flag has
    // to be read in here.
    engine.Frame(kFrame, [&] {
      ui.Wheel(c.at, c.delta);
      draggedInItsFrame = scroll->isDragging;
    });
    EXPECT_NEAR(view->transform.localPosition.y, c.expected, 0.01) << c.what;
    EXPECT_NEAR(panel->clipOffset.y, -c.expected, 0.01) << c.what;
    // what is a plain char pointer, so it is made a string to compare the text and not the
    // address.
    EXPECT_EQ(draggedInItsFrame, c.delta.y != 0 && std::string(c.what) != "outside the window")
        << c.what;
    EXPECT_FALSE(scroll->isDragging) << c.what << ": the wheel's drag ends with its frame";
  }

  // A pointer drag that goes on across a turn of the wheel is still a drag after its frame.
  ui.PointerDown({0, 0});
  ui.PointerMove({0, 50});
  engine.Frame(kFrame, [&] { ui.Wheel({0, 0}, {0, 80}); });
  // The frame ends the wheel's drag only. The pointer is still down, so its own drag lasts until
  // PointerUp.
  EXPECT_TRUE(scroll->isDragging);
  ui.PointerUp({0, 50});
  EXPECT_FALSE(scroll->isDragging);
}

}  // namespace
}  // namespace tarn::testing

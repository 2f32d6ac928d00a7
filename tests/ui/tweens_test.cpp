/*
 * Checks the easing curves and the tweens that move, scale, colour and count over time. A test
 * begins a tween, may still change its style, curve or delay before the first frame, then runs a
 * number of frames and reads the object's value. Sixty frames make one second, so a tween of 0.3
 * seconds takes 18. The last test looks at what a tween asks of the engine: a frame soon, a frame
 * at a set time, or none.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "engine/fixture.h"
#include "platform/ui.h"

namespace tarn::testing {
namespace {

TEST(Ease, CurvesStartAtZeroEndAtOneAndBounceOvershootsNothing) {
  for (Ease e : {Ease::Linear, Ease::EaseIn, Ease::EaseOut, Ease::EaseInOut, Ease::BounceIn,
                 Ease::BounceOut}) {
    // The ends are checked on their own, since adding 0.01 in floats need not land on exactly 1 in
    // the loop below.
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5);
    for (float t = 0; t <= 1; t += 0.01f) {
      EXPECT_GE(Evaluate(e, t), -1e-5);
      EXPECT_LE(Evaluate(e, t), 1 + 1e-5);
    }
  }
  // At half the time, easing in has covered less than half the way and easing out more. Easing
  // both ways is symmetrical and passes the middle.
  EXPECT_LT(Evaluate(Ease::EaseIn, 0.5f), 0.5f);
  EXPECT_GT(Evaluate(Ease::EaseOut, 0.5f), 0.5f);
  EXPECT_NEAR(Evaluate(Ease::EaseInOut, 0.5f), 0.5f, 1e-5);
}

TEST_F(EngineTest, PositionTweenPlaysOnceAndReportsTheEnd) {
  GameObject* o = CreateObject("o");
  int finished = 0;
  auto* tween = TweenPosition::Begin(o, 0.5f, {100, 0, 0});
  tween->onFinished.emplace_back(nullptr, [&] { ++finished; });
  Frames(15);  // a tween moves from its first frame: 15 frames are 0.25 s of it
  EXPECT_NEAR(o->transform.localPosition.x, 50, 0.5);
  Frames(15);
  EXPECT_NEAR(o->transform.localPosition.x, 100, 1e-3);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(tween->enabled());
  Frames(10);
  // The count stays at 1 over further frames: a finished tween switches itself off and does not
  // report again.
  EXPECT_EQ(finished, 1);
}

TEST_F(EngineTest, PingPongGoesBackAndForthUntilStopped) {
  GameObject* o = CreateObject("arrow");
  auto* tween = TweenPosition::Begin(o, 0.3f, {-30, 0, 0});
  tween->style = UITweener::Style::PingPong;
  tween->method = Ease::EaseInOut;
  Frames(18);
  EXPECT_NEAR(o->transform.localPosition.x, -30, 0.5);
  Frames(18);
  EXPECT_NEAR(o->transform.localPosition.x, 0, 0.5);
  Frames(9);
  // The way out takes 18 frames and the way back 18 more. Nine further frames are half of the next
  // way out, where this curve is at its middle: -15.
  EXPECT_NEAR(o->transform.localPosition.x, -15, 0.5);
}

TEST_F(EngineTest, TimeScaleZeroFreezesTweensUnlessTheyIgnoreIt) {
  GameObject* a = CreateObject("a");
  GameObject* b = CreateObject("b");
  TweenPosition::Begin(a, 1, {60, 0, 0});
  TweenPosition::Begin(b, 1, {60, 0, 0})->ignoreTimeScale = true;
  Time::SetTimeScale(0);
  Frames(30);
  EXPECT_NEAR(a->transform.localPosition.x, 0, 1e-3);
  // 30 frames are half a second of real time, so the tween that ignores the scale has gone half of
  // its 60 units.
  EXPECT_NEAR(b->transform.localPosition.x, 30, 0.5);
}

TEST_F(EngineTest, ResetAndPlayForwardReplayAndDelayWaits) {
  GameObject* o = CreateObject("banner");
  auto* scale = o->AddComponent<TweenScale>();
  scale->from = {0, 0, 1};
  scale->to = {1, 1, 1};
  scale->duration = 0.5f;
  scale->delay = 0.5f;
  Frames(30);
  // The scale is already 0 during the delay, so the object holds the tween's start value while it
  // waits and does not show at full size first.
  EXPECT_NEAR(o->transform.localScale.x, 0, 1e-3);  // still in its delay
  Frames(30);
  EXPECT_NEAR(o->transform.localScale.x, 1, 1e-3);
  scale->ResetToBeginning();
  // No frame has run since the reset, so the start value is put back at once.
  EXPECT_NEAR(o->transform.localScale.x, 0, 1e-3);
  scale->PlayForward();
  Frames(60);
  EXPECT_NEAR(o->transform.localScale.x, 1, 1e-3);
}

TEST_F(EngineTest, ColourAlphaAndCounterTweens) {
  GameObject* o = CreateObject("o");
  auto* sprite = o->AddComponent<UISprite>();
  sprite->color = Color::Grey(0.55f);
  TweenColor::Begin(o, 0.3f, Color::White());
  GameObject* panelObject = CreateObject("panel");
  auto* panel = panelObject->AddComponent<UIPanel>();
  TweenAlpha::Begin(panelObject, 0.3f, 0);
  GameObject* counter = CreateObject("count");
  auto* label = counter->AddComponent<UILabel>();
  TweenLabelCounter::Begin(counter, 0.5f, 16, 12);
  Frames(18);
  EXPECT_EQ(sprite->color, Color::White());
  EXPECT_NEAR(panel->alpha, 0, 1e-5);
  // 18 of the counter's 30 frames are 0.6 of its time. A straight count gives 16 - 4 * 0.6 = 13.6,
  // and the label shows the whole number 14.
  EXPECT_EQ(label->text, "14");  // half-way from 16 to 12
  Frames(12);
  EXPECT_EQ(label->text, "12");
}

// A tween to the value its object already has (the menu's colour tweens every few seconds) asks
// for no frames while it plays: only for the one that ends it, or none when it never ends.
TEST_F(EngineTest, TweensThatChangeNothingAskOnlyForTheFrameThatEndsThem) {
  GameObject* button = CreateObject("button");
  button->AddComponent<UISprite>()->color = Color::White();
  GameObject* other = CreateObject("other");
  const double never = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    // A function and not a ready tween, so that each one begins in its own turn of the loop and
    // not when the table is built.
    std::function<UITweener*()> begin;
    bool soon;
    double due;  // seconds after the first frame; never: no frame is due
  };
  const Case cases[] = {
      {"colour to its own colour", [&] { return TweenColor::Begin(button, 0.5f, Color::White()); },
       false, 0.5},
      {"delayed, to where it is",
       [&] {
         TweenPosition* t = TweenPosition::Begin(other, 0.5f, {0, 0, 0});
         // The frame that ends it is due after the delay and the duration together: 0.25 + 0.5 =
         // 0.75.
         t->delay = 0.25f;
         return t;
       },
       false, 0.75},
      {"ping-pong that changes nothing",
       [&] {
         TweenScale* t = TweenScale::Begin(other, 0.3f, {1, 1, 1});
         t->style = UITweener::Style::PingPong;
         return t;
       },
       false, never},
      {"a colour that changes", [&] { return TweenColor::Begin(button, 0.5f, Color::Black()); },
       true, never},
      {"a counter from 3 to 3", [&] { return TweenLabelCounter::Begin(other, 0.5f, 3, 3); }, false,
       0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UITweener* tween = c.begin();
    int finished = 0;
    tween->onFinished.emplace_back(nullptr, [&] { ++finished; });
    // Read before the first frame because that frame already counts as playing time. A tween of
    // 0.5 s begun at 2 s is due at 2.5 s, not one frame later.
    const double start = engine.unscaledTime();
    Frames(1);
    EXPECT_EQ(engine.NeedsFrameSoon(), c.soon);
    // A tween that is changing something asks for the next frame instead of naming a time, so no
    // due time is set for it either.
    if (c.soon || c.due == never)
      EXPECT_EQ(engine.NextDueUnscaledTime(), never);
    else
      EXPECT_NEAR(engine.NextDueUnscaledTime(), start + c.due, 1e-4);
    if (c.due != never) {
      // The extra 0.02 s is a little more than one frame, so rounding cannot leave the last frame
      // out.
      Seconds(c.due + 0.02);
      EXPECT_EQ(finished, 1) << "ends on time";
      EXPECT_EQ(engine.NextDueUnscaledTime(), never);
    }
    // Stops the tweens that are still playing, the ping-pong and the change to black. Otherwise
    // they would go on asking for frames in the next case, and a callback could reach this pass's
    // counter after it is gone.
    tween->SetEnabled(false);
    // The change to black has moved the colour by now. Cases that expect a white button need it
    // back.
    button->GetComponent<UISprite>()->color = Color::White();
  }
}

}  // namespace
}  // namespace tarn::testing

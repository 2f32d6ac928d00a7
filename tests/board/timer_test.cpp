// The turn timer: the count from 15 to 1, the ring's colour, the ticking that grows louder,
// pause, and the time-over banner with the random move made for the late side.
#include "match_fixture.h"

namespace tarn::testing {
namespace {

class Timer : public MatchTest {
 protected:
  // Near to move, with two pieces so that a random move has a choice.
  void ComposeTurn() { Compose({false, 0, true, {9, 1}, {37}}); }
  // The ticking source of the near side, as the audio device heard it.
  const headless::RecordingAudio::SourceState* Tick() const {
    for (const auto& [source, state] : audio.Sources())
      if (state.clip == "TIMER_TICK") return &state;
    return nullptr;
  }
};

TEST_F(Timer, CountsFifteenDownToOneAndRunsOutOnTheLastTick) {
  ComposeTurn();
  std::vector<std::string> shown = {you()->lbl_TimerCount->text};
  int frames = 0;
  while (!you()->m_TimeOutBg->activeSelf() && frames < 1000) {
    Frames(1);
    ++frames;
    if (you()->lbl_TimerCount->gameObject()->activeSelf() &&
        shown.back() != you()->lbl_TimerCount->text)
      shown.push_back(you()->lbl_TimerCount->text);
  }
  EXPECT_EQ(frames, 900);  // 150 ticks of 0.1 s
  std::vector<std::string> expected;
  for (int n = 15; n >= 1; --n) expected.push_back(std::to_string(n));
  EXPECT_EQ(shown, expected);
  EXPECT_FALSE(you()->lbl_TimerCount->gameObject()->activeSelf());
  EXPECT_FALSE(you()->spr_TimerBg->gameObject()->activeSelf());
}

TEST_F(Timer, RingTurnsFromGreenThroughYellowToRed) {
  ComposeTurn();
  struct ColourCase {
    float fill;
    Color colour;
  };
  for (const ColourCase& c : {ColourCase{1, {0, 1, 0, 1}}, ColourCase{0.75f, {0.5f, 1, 0, 1}},
                              ColourCase{0.5f, {1, 1, 0, 1}}, ColourCase{0.25f, {1, 0.5f, 0, 1}},
                              ColourCase{0, {1, 0, 0, 1}}}) {
    you()->SetColor(c.fill);
    const Color got = you()->spr_TimerBg->color;
    EXPECT_NEAR(got.r, c.colour.r, 1e-5) << c.fill;
    EXPECT_NEAR(got.g, c.colour.g, 1e-5) << c.fill;
    EXPECT_EQ(got.b, 0);
  }
  Seconds(7.5);
  EXPECT_NEAR(you()->spr_TimerBg->fillAmount, 0.5f, 0.01f);
  EXPECT_NEAR(you()->spr_TimerBg->color.g, 1, 0.02f);
  EXPECT_NEAR(you()->spr_TimerBg->color.r, 1, 0.02f);
}

TEST_F(Timer, TickingGrowsLouderInTheLastSixtyPercent) {
  ComposeTurn();
  EXPECT_TRUE(you()->m_TimerSounObj->activeSelf());
  ASSERT_NE(Tick(), nullptr);
  EXPECT_TRUE(Tick()->playing);
  EXPECT_TRUE(Tick()->loop);
  Seconds(5.8);
  EXPECT_EQ(Tick()->volume, 0);
  Seconds(0.4);  // past 6 s: (1 - fill) x 0.6 from 0.24 on
  EXPECT_NEAR(Tick()->volume, 0.25f, 0.02f);
  Seconds(8.7);  // 14.9 s
  EXPECT_NEAR(Tick()->volume, 0.6f, 0.01f);
  Seconds(0.2);
  EXPECT_FALSE(you()->m_TimerSounObj->activeSelf());
  EXPECT_FALSE(Tick()->playing);
}

TEST_F(Timer, NoTickingWithEffectsOff) {
  Settings::get().SetGameSoundFX(false);
  ComposeTurn();
  for (int second = 0; second < 14; ++second) {
    Seconds(1);
    EXPECT_FALSE(you()->m_TimerSounObj->activeSelf()) << second;
  }
  EXPECT_EQ(Tick(), nullptr);
}

TEST_F(Timer, PauseFreezesTheCount) {
  ComposeTurn();
  Seconds(3);
  Tap(manager->m_PauseButton->gameObject());
  EXPECT_TRUE(Settings::isPause);
  EXPECT_EQ(Time::timeScale(), 0);
  const float used = you()->fTimerTime;
  const std::string label = you()->lbl_TimerCount->text;
  for (int i = 0; i < 600; ++i) engine.Frame(kFrame);  // ten seconds on the wall clock
  EXPECT_EQ(you()->fTimerTime, used);
  EXPECT_EQ(you()->lbl_TimerCount->text, label);
  Tap(manager->pauseScreenScript->m_ResumeButton->gameObject());
  EXPECT_FALSE(Settings::isPause);
  Seconds(1);
  EXPECT_NEAR(you()->fTimerTime, used + 1, 0.11f);
}

TEST_F(Timer, TimeOutShowsTheBannerAndMovesForTheLateSide) {
  ComposeTurn();
  TapPiece(9);  // a selection is dropped by the time-out
  Seconds(15);
  ASSERT_TRUE(you()->m_TimeOutBg->activeSelf());
  EXPECT_FALSE(Turn(you()));
  EXPECT_FALSE(you()->goVertexFrom);
  EXPECT_EQ(At(9), 'o');
  EXPECT_EQ(At(1), 'o');
  Seconds(0.5);
  EXPECT_EQ(At(9) == 'o' && At(1) == 'o', true);  // 0.5 s: not yet
  Seconds(0.1);                                   // about 0.55 s after the banner
  EXPECT_FALSE(At(9) == 'o' && At(1) == 'o');
  Frames(1);
  EXPECT_TRUE(Turn(opp()));
  Seconds(1);
  EXPECT_FALSE(you()->m_TimeOutBg->activeSelf());  // shown for 1.5 s
}

TEST_F(Timer, EachTurnStartsAFreshCount) {
  ComposeTurn();
  Seconds(4);
  TapPiece(9);
  TapPoint(14);
  Frames(2);
  EXPECT_FALSE(you()->spr_TimerBg->gameObject()->activeSelf());
  EXPECT_TRUE(opp()->spr_TimerBg->gameObject()->activeSelf());
  EXPECT_EQ(opp()->lbl_TimerCount->text, "15");
  EXPECT_LT(opp()->fTimerTime, 0.11f);
}

}  // namespace
}  // namespace tarn::testing

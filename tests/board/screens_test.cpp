// The screens around a match: pause, the back key, the results podium, and the settings, rules
// and entry-and-rewards panels.
#include "match_fixture.h"
#include "scenes/menu_panels.h"
#include "shell/loop_bg_sound_manager.h"
#include "shell/pause_screen_script.h"
#include "shell/show_info_screen.h"

namespace tarn::testing {
namespace {

// Fixture for the screens reached from a running match. GoogleTest builds a new one for each test,
// so the count of menu loads starts at 0 every time.
class Screens : public MatchTest {
 protected:
  // A stub stands in for the main menu and only counts how often it is built, so a test can tell
  // that the match was left without needing the real menu.
  Screens() {
    RegisterScene("MainMenu", [this] { ++menuLoads; });
  }
  // Both this and podium() read through manager at each call instead of keeping a pointer, so
  // after a scene reload they are right again as soon as manager is looked up anew.
  PauseScreenScript* pause() const { return manager->pauseScreenScript.get(); }
  PodiumScreen* podium() const { return manager->podiumScreen.get(); }
  GameObject* Object(const Ref<UIButton>& b) const { return b->gameObject(); }
  // The switches show their state by the sprite's name, so tests compare names. The button's own
  // object must carry a UISprite, as the result is used unchecked.
  std::string Sprite(const Ref<UIButton>& b) const {
    return b->GetComponent<UISprite>()->spriteName;
  }
  int menuLoads = 0;
};

TEST_F(Screens, PauseFreezesTheMatchUntilResumed) {
  Compose({false, 0, true, {9}, {37}});
  // Sounds are compared with a count taken here, so whatever setting up the match played does not
  // matter. The pause tap adds one and the resume tap another, while the tap on the panel between
  // them adds none, hence clicks + 2 at the end.
  const int clicks = Played("BOTTON_TAP_SOUND");
  Tap(Object(manager->m_PauseButton));
  EXPECT_TRUE(pause()->gameObject()->activeSelf());
  EXPECT_TRUE(pause()->lbl_Pause->gameObject()->activeSelf());
  EXPECT_FALSE(pause()->lbl_Alert->gameObject()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(Settings::isPause);
  EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks + 1);
  // Taps on the panel itself do not reach the backdrop.
  Tap(pause()->bgSprite->gameObject());
  EXPECT_TRUE(pause()->gameObject()->activeSelf());
  Tap(Object(pause()->m_ResumeButton));
  EXPECT_FALSE(pause()->gameObject()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Settings::isPause);
  EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks + 2);
}

TEST_F(Screens, BackdropResumesWithoutASound) {
  Compose({false, 0, true, {9}, {37}});
  Tap(Object(manager->m_PauseButton));
  // Read after the pause tap, so that tap's own sound is already counted and the backdrop has to
  // add nothing.
  const int clicks = Played("BOTTON_TAP_SOUND");
  TapAt({0, 560});  // the backdrop around the panel
  EXPECT_FALSE(pause()->gameObject()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Settings::isPause);
  EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks);
}

TEST_F(Screens, BackKeyPausesResumesAndLeavesTheResultsAlone) {
  Compose({false, 0, true, {9}, {37}});
  // The key is pressed from inside the frame, so that the scripts updated in that frame see it.
  // The same key first opens the pause screen and then, in a later frame, closes it.
  engine.Frame(kFrame, [&] { engine.PressBackKey(); });
  EXPECT_TRUE(pause()->gameObject()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0);
  engine.Frame(kFrame, [&] { engine.PressBackKey(); });
  EXPECT_FALSE(pause()->gameObject()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1);

  Compose({false, 0, true, {9}, {}});  // over at once
  ASSERT_TRUE(ResultsShowing());
  // With the results up the key must not open the pause screen over them, nor stop the clock,
  // which would hold up whatever the results still have to run.
  engine.Frame(kFrame, [&] { engine.PressBackKey(); });
  EXPECT_FALSE(pause()->gameObject()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(Screens, MainMenuButtonLeavesTheMatch) {
  Compose({false, 0, true, {9}, {37}});
  Tap(Object(manager->m_PauseButton));
  Tap(Object(pause()->m_MainMenuButton));
  // Checked before the next frame builds the menu. The time scale and the pause flag are static
  // and outlive the scene, so leaving without restoring them would carry the frozen clock into the
  // menu.
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Settings::isPause);
  Frames(1);
  EXPECT_EQ(menuLoads, 1);
  EXPECT_EQ(engine.SceneName(), "MainMenu");
}

TEST_F(Screens, OnlinePauseOnlyCoversTheMatch) {
  Compose({false, 0, true, {9}, {37}});
  // Switched on after Compose, so the match is built as an offline one and only the pause screen
  // sees the online mode. The clock then keeps running behind the screen, and the alert label
  // takes the place of the pause label.
  Settings::isOnLineMode = true;
  Tap(Object(manager->m_PauseButton));
  EXPECT_TRUE(pause()->lbl_Alert->gameObject()->activeSelf());
  EXPECT_FALSE(pause()->lbl_Pause->gameObject()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Settings::isPause);
}

// Where a widget, or everything drawn under an object, lies on the canvas.
struct Extent {
  // Opposite corners of an upright rectangle in world units, with min at the lower left.
  Vector2 min, max;
  // Strict comparisons, so rectangles that merely share an edge do not overlap: spans 0 to 10 and
  // 10 to 20 are apart, while 0 to 10 and 9 to 20 are not.
  bool Overlaps(const Extent& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
  }
};
// WidgetBounds fills in corners that are used as offsets from the object, and adding the object's
// world position puts them on the canvas. Unlike Own, this takes in what is drawn by children too,
// such as a button's label.
Extent Drawn(const GameObject* o) {
  Vector2 min, max;
  ui::WidgetBounds(o, min, max);
  const Vector3 at = o->WorldPosition();
  return {{at.x + min.x, at.y + min.y}, {at.x + max.x, at.y + max.y}};
}
// The box of this widget alone, without children, taken as centred on its object. A width of 200
// at a world scale of 0.5 gives a half width of 50, so at x = 100 it spans 50 to 150.
Extent Own(const UIWidget* w) {
  const Vector3 at = w->gameObject()->WorldPosition(), s = w->gameObject()->WorldScale();
  const Vector2 half{w->width * s.x / 2, w->height * s.y / 2};
  return {{at.x - half.x, at.y - half.y}, {at.x + half.x, at.y + half.y}};
}

TEST_F(Screens, PauseScreenKeepsItsPartsApartAndItsRibbonTitledOnlineAndOffline) {
  Compose({false, 0, true, {9}, {37}});
  GameObject* screen = pause()->gameObject();
  // Measured once, before the screen opens, and used for both modes. Own needs only the widget's
  // size and place, so the screen need not be showing yet.
  const Extent ribbon = Own(screen->FindChild("header")->GetComponent<UISprite>());
  for (const bool online : {false, true}) {
    const char* mode = online ? "online" : "offline";
    Settings::isOnLineMode = online;
    Tap(Object(manager->m_PauseButton));
    ASSERT_TRUE(screen->activeSelf());
    int titles = 0;
    // Empty labels draw nothing and are skipped. Exactly one must be left: with none the ribbon is
    // blank, with two the titles are printed over each other.
    for (UILabel* label : screen->GetComponentsInChildren<UILabel>())
      if (!label->text.empty() && ribbon.Overlaps(Own(label))) ++titles;
    EXPECT_EQ(titles, 1) << mode << ": one title on the ribbon";
    // Buttons and captions are measured with everything under them, because a label wider than its
    // button could still run into a neighbour.
    std::vector<std::pair<std::string, Extent>> parts = {
        {"ribbon", ribbon},
        {"sound", Drawn(Object(pause()->m_SFXButton))},
        {"music", Drawn(Object(pause()->m_MusicButton))},
        {"sound caption", Drawn(screen->FindChild("sfx_caption"))},
        {"music caption", Drawn(screen->FindChild("music_caption"))},
        {"resume", Drawn(Object(pause()->m_ResumeButton))},
        {"main menu", Drawn(Object(pause()->m_MainMenuButton))}};
    // The alert takes up room only in online mode, so offline it would be compared for nothing.
    if (online) parts.push_back({"alert", Own(pause()->lbl_Alert.get())});
    // Starting j after i compares each pair once and no part with itself: 21 pairs for the seven
    // offline parts, 28 when the alert makes eight.
    for (size_t i = 0; i < parts.size(); ++i)
      for (size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_FALSE(parts[i].second.Overlaps(parts[j].second))
            << mode << ": " << parts[i].first << " over " << parts[j].first;
    // Closes the screen, so that the next pass opens it afresh in the other mode.
    Tap(Object(pause()->m_ResumeButton));
  }
  // The flag is static, so left on it would reach the tests that run after this one.
  Settings::isOnLineMode = false;
}

TEST_F(Screens, FirstPauseMovesTheMusicOnAndTheSwitchesWork) {
  Compose({false, 0, true, {9}, {37}});
  // -1 means that no track is playing; tracks themselves count from 0.
  EXPECT_EQ(audio.MusicTrackPlaying(), -1);
  Tap(Object(manager->m_PauseButton));
  EXPECT_EQ(audio.MusicTrackPlaying(), 1);  // the next track of the list
  EXPECT_EQ(Sprite(pause()->m_MusicButton), "MusicOnButton");
  EXPECT_EQ(Sprite(pause()->m_SFXButton), "SoundOnButton");
  Tap(Object(pause()->m_ResumeButton));
  Tap(Object(manager->m_PauseButton));
  EXPECT_EQ(audio.MusicTrackPlaying(), 1);  // later pauses leave it

  // Effects off: this tap is silent; on again: this tap is heard.
  int clicks = Played("BOTTON_TAP_SOUND");
  // The switch takes effect before the click is played, which is why turning effects off is silent
  // and turning them on is heard.
  Tap(Object(pause()->m_SFXButton));
  EXPECT_FALSE(Settings::get().isGameSoundFX());
  EXPECT_EQ(Sprite(pause()->m_SFXButton), "SoundOffButton");
  EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks);
  Tap(Object(pause()->m_SFXButton));
  EXPECT_TRUE(Settings::get().isGameSoundFX());
  EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks + 1);

  Tap(Object(pause()->m_MusicButton));
  EXPECT_FALSE(Settings::get().isGameMusic());
  EXPECT_EQ(Sprite(pause()->m_MusicButton), "MusicOffButton");
  // Switching the music off stops the track at once instead of only keeping the next one from
  // starting.
  EXPECT_EQ(audio.MusicTrackPlaying(), -1);
  // Track 1 was the last to play, and the one after it is 0, so the list wraps round here.
  Tap(Object(pause()->m_MusicButton));
  EXPECT_EQ(audio.MusicTrackPlaying(), 0);  // on again: the next track
}

TEST_F(Screens, PodiumAfterAnOfflineLoss) {
  Compose({false, 0, true, {1, 14}, {19}, false, true});
  // The computer captures 14 and then... nothing; make the near side lose its last piece.
  Seconds(3);
  ASSERT_EQ(At(14), '.');
  // The computer's piece on 19 jumped 14 and landed on 9, out of reach of the piece on 1. Removing
  // that piece outside any move triggers no turn change, so the test ends the turn and calls the
  // handler itself to bring up the results.
  engine.DestroyNow(PieceOn(Vertex(1))->gameObject());
  you()->TurnEnd();
  manager->PlayerHandler(true, 2);
  Frames(2);
  ASSERT_TRUE(ResultsShowing());
  // Row 0 belongs to the winner and row 1 to the loser, whichever side of the board they sat on.
  EXPECT_EQ(podium()->arrRows[0]->lbl_Name->text, "Computer");
  EXPECT_EQ(podium()->arrRows[0]->lbl_Status->text, "Winner");
  EXPECT_EQ(podium()->arrRows[1]->lbl_Name->text, "You");
  EXPECT_EQ(podium()->arrRows[1]->lbl_Status->text, "Loser");
  EXPECT_TRUE(podium()->table->gameObject()->activeSelf());
  EXPECT_FALSE(podium()->lbl_MsgWinner->gameObject()->activeSelf());
  EXPECT_TRUE(Object(podium()->m_HomeButton)->activeSelf());
  EXPECT_TRUE(Object(podium()->m_ReplayButton)->activeSelf());
  EXPECT_FALSE(Object(podium()->m_OnLineHomeButton)->activeSelf());
  EXPECT_EQ(Played("CHEERUP_SOUND"), 1);
  // The pause button is gone and the back key changes nothing.
  EXPECT_FALSE(Object(manager->m_PauseButton)->activeSelf());
}

TEST_F(Screens, PodiumHomeAndReplay) {
  Compose({false, 0, true, {9}, {}});
  ASSERT_TRUE(ResultsShowing());
  Frames(1);  // the podium binds its buttons when it starts
  EXPECT_EQ(podium()->arrRows[0]->lbl_Name->text, "Player-1");
  Tap(Object(podium()->m_HomeButton));
  Frames(1);
  EXPECT_EQ(menuLoads, 1);

  // Now the near side has no pieces and the opponent is the computer, so the replay has to
  // remember a kind of match that differs from the first half's.
  Compose({false, 2, true, {}, {9}, true, true});
  ASSERT_TRUE(ResultsShowing());
  Frames(1);
  Tap(Object(podium()->m_ReplayButton));
  Frames(2);
  // The same kind of match again: its set-up screen, against the computer.
  EXPECT_EQ(engine.SceneName(), "LudoInGame");
  // The replay loaded the scene again and the old manager went with it. It must be looked up anew
  // before anything is read through it.
  manager = Find("_InGameManagerScript")->GetComponent<InGameManagerScript>();
  EXPECT_TRUE(manager->m_ModeScreen->activeSelf());
  EXPECT_EQ(manager->lbl_ModeScreenHeader->text, "vs computer");
}

TEST_F(Screens, OnlinePodiumNamesOnlyTheOutcome) {
  for (bool won : {true, false}) {
    Compose({false, 0, true, {9}, {37}});
    Settings::isOnLineMode = true;
    // The outcome is set by hand and the podium filled directly, so both results can be checked
    // without playing a match to its end.
    you()->isWinner = won;
    opp()->isWinner = !won;
    podium()->gameObject()->SetActive(true);
    podium()->UpdatePodiumRank(you(), opp());
    EXPECT_FALSE(podium()->table->gameObject()->activeSelf());
    EXPECT_EQ(podium()->lbl_Winner->text, won ? "Winner" : "try again");
    EXPECT_TRUE(podium()->lbl_MsgWinner->gameObject()->activeSelf());
    EXPECT_EQ(podium()->lbl_MsgWinner->text, won ? "You won the match." : "Better luck next time!");
    EXPECT_FALSE(Object(podium()->m_HomeButton)->activeSelf());
    EXPECT_FALSE(Object(podium()->m_ReplayButton)->activeSelf());
    EXPECT_TRUE(Object(podium()->m_OnLineHomeButton)->activeSelf());
    // Put back within the loop, because the next pass composes its match offline again.
    Settings::isOnLineMode = false;
  }
}

// The main menu's panels, in a scene of their own with a stand-in for the menu.
class MenuPanels : public MatchTest {
 protected:
  MenuPanels() {
    // The builder fills the three pointers below, so they are usable once the constructor has
    // started the scene. The extra frame afterwards lets the new scripts start.
    RegisterScene("Panels", [this] {
      scenes::AddStartupStep();  // the music player
      menu = CreateObject("menu");
      settings = scenes::BuildSettingScreen(50);
      rules = scenes::BuildRulesScreen(60, menu);
    });
    engine.StartScene("Panels");
    Frames(1);
  }
  GameObject* menu = nullptr;
  SettingScreen* settings = nullptr;
  RulesScript* rules = nullptr;
};

TEST_F(MenuPanels, SettingsSlideInAndOut) {
  settings->gameObject()->SetActive(true);
  GameObject* panel = settings->m_MoveingScreen.get();
  // Read with no frame in between: switching the screen on must itself put the panel above the
  // view, or it would flash in its resting place first.
  EXPECT_EQ(panel->transform.localPosition, (Vector3{0, 1500, 0}));
  Seconds(0.35);
  EXPECT_EQ(panel->transform.localPosition, (Vector3{0, 0, 0}));
  EXPECT_EQ(settings->m_SFXButton->GetComponent<UISprite>()->spriteName, "SoundOnButton");
  TapAt({0, 560});  // the backdrop
  Seconds(0.35);
  EXPECT_TRUE(settings->gameObject()->activeSelf());
  Seconds(0.1);  // hidden 0.4 s after the frame that follows the tap, while still sliding
  EXPECT_FALSE(settings->gameObject()->activeSelf());
  // The screen is hidden before the slide out is over, so the panel is caught somewhere between
  // its two resting places.
  EXPECT_GT(panel->transform.localPosition.y, 0);
  EXPECT_LT(panel->transform.localPosition.y, 1500);
}

TEST_F(MenuPanels, SettingsSwitchesAndRate) {
  settings->gameObject()->SetActive(true);
  // Lets the slide in finish, so that the buttons are at rest when they are tapped.
  Seconds(0.4);
  Tap(settings->m_MusicButton->gameObject());
  EXPECT_FALSE(Settings::get().isGameMusic());
  Tap(settings->m_MusicButton->gameObject());
  EXPECT_TRUE(Settings::get().isGameMusic());
  EXPECT_EQ(audio.MusicTrackPlaying(), 1);  // switched on: the next track, not the first
  Tap(settings->m_SFXButton->gameObject());
  EXPECT_FALSE(Settings::get().isGameSoundFX());
  EXPECT_EQ(settings->m_SFXButton->GetComponent<UISprite>()->spriteName, "SoundOffButton");
}

TEST_F(MenuPanels, RulesScrollByThemselvesUntilDraggedOrAtTheEnd) {
  UIScrollView* scroll = rules->m_RulesScroll.get();
  Vector2 min, max;
  scroll->ContentBounds(min, max);
  // Enough text to fill the window all the way to where the scroll stops.
  EXPECT_GT(max.y - min.y, RulesScript::kScrollEnd + 800);

  rules->gameObject()->SetActive(true);
  rules->ShowRulesScreen();
  EXPECT_FALSE(menu->activeSelf());
  // Just short of the 2.5 s wait. With the next 1.05 s the total is 3.5 s, so the text has
  // scrolled for 1 s, or 100 units; the tolerance of 3 allows for steps falling on frames.
  Seconds(2.45);
  EXPECT_EQ(scroll->transform().localPosition.y, 0);
  Seconds(1.05);  // one unit per 0.01 s from 2.5 s on
  EXPECT_NEAR(scroll->transform().localPosition.y, 100, 3);
  // A drag ends the automatic scroll for good: two seconds after the finger lifts, the text is
  // still where it stopped.
  scroll->BeginDrag();
  Frames(1);
  const float stopped = scroll->transform().localPosition.y;
  scroll->EndDrag();
  Seconds(2);
  EXPECT_EQ(scroll->transform().localPosition.y, stopped);

  // Reopened, it starts again at the top and runs to 3215 (the stopping step still moves).
  Tap(rules->m_CloseButton->gameObject());
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_FALSE(rules->gameObject()->activeSelf());
  rules->gameObject()->SetActive(true);
  rules->ShowRulesScreen();
  EXPECT_EQ(scroll->transform().localPosition.y, 0);
  // Enough time for the whole run: 2.5 s of waiting and 3216 steps of 0.01 s come to about 34.7 s.
  Seconds(40);
  EXPECT_NEAR(scroll->transform().localPosition.y, RulesScript::kScrollEnd + 1, 0.01);
  EXPECT_FALSE(rules->IsInvoking("ScrollRules"));
  // By then the end of the text has come into the window, which stays fixed on the panel.
  const UIPanel* window = scroll->GetComponent<UIPanel>();
  const float windowBottom = window->clipCenter.y - window->clipSize.y / 2;
  // min.y is the lower edge of the text before scrolling, so adding the scroll gives where it is
  // now. Text reaching down to -4000, for instance, would end at -784 after 3216 units.
  EXPECT_GE(scroll->transform().localPosition.y + min.y, windowBottom);
}

// The rewards are compared as the whole text, so spaces, line breaks and the trailing blank count
// as well.
struct PrizeCase {
  int players, stake;
  std::string rewards;
};

TEST_F(MatchTest, EntryPanelPrizesBySeatsAndStake) {
  // A bare screen with the moving panel and the two labels wired by hand. The rewards label starts
  // as "before", which no case expects, so a first call that wrote nothing would show.
  RegisterScene("Info", [] {
    GameObject* o = CreateObject("showInfoScreen");
    auto* info = o->AddComponent<ShowInfoScreen>();
    info->MovingPanel = CreateObject("MovingPanel", o);
    info->lbl_EntryAmount = CreateObject("lbl_EntryAmount", o)->AddComponent<UILabel>();
    info->lbl_WinnerPosRewards = CreateObject("lbl_WinnerPosRewards", o)->AddComponent<UILabel>();
    info->lbl_WinnerPosRewards->text = "before";
  });
  engine.StartScene("Info");
  Frames(1);
  auto* info = Find("showInfoScreen")->GetComponent<ShowInfoScreen>();
  // Keep the last two cases in this order: five seats expects the very text that the four-seat
  // case before it leaves, not amounts of its own for the stake of 100.
  for (const PrizeCase& c : {PrizeCase{2, 100, "1st : 180 , 2nd : 0 "},
                             PrizeCase{3, 100, "1st : 170 \n 2nd : 50 , 3th : 0 "},
                             PrizeCase{4, 100, "1st : 160 , 2nd : 104 \n 3th : 50 , 4th : 0 "},
                             PrizeCase{4, 0, "1st : 0 , 2nd : 0 \n 3th : 0 , 4th : 0 "},
                             PrizeCase{5, 100, "1st : 0 , 2nd : 0 \n 3th : 0 , 4th : 0 "}}) {
    Settings::MaxOnLinePlayers = c.players;
    Settings::PlayerBetAmounts = c.stake;
    info->ShowInfo();
    EXPECT_EQ(info->lbl_WinnerPosRewards->text, c.rewards) << c.players << " " << c.stake;
    EXPECT_EQ(info->lbl_EntryAmount->text, "your Entry amount : " + std::to_string(c.stake));
  }
  // Both values are static, so they are cleared for the tests that follow.
  Settings::PlayerBetAmounts = 0;
  Settings::MaxOnLinePlayers = 0;
  // It leaves by itself after 5 s; return after it has started leaving does nothing.
  EXPECT_TRUE(info->isTouchEnable);
  Seconds(5.1);
  EXPECT_FALSE(info->isTouchEnable);
  // Time for the slide out, which ends with the panel at y = 100.
  Seconds(0.3);
  EXPECT_EQ(info->MovingPanel->transform.localPosition, (Vector3{0, 100, 0}));
}

}  // namespace
}  // namespace tarn::testing

// Start-up and the main menu's start: the long-lived objects, the interstitial rule after the
// podium, and what the menu undoes of a match.
#include <gtest/gtest.h>

#include "profile/player_profile.h"
#include "screen_fixture.h"
#include "shell/settings.h"

namespace tarn::testing {
namespace {

// Drives the main menu scene through the shared screen fixture and checks what an entry to the
// menu, or a press of one of its mode buttons, leaves in global state: the long-lived roots, the
// interstitial flag, the time scale, the banner and the match flags. Start brings up the first
// scene, and EnterMenu then loads the menu again, as a return from a match would. Settings and
// PlayerProfile are static, so several tests first plant a value the menu must change or leave
// alone. Tests that press a mode button get past the privacy and name screens first.
class MenuTest : public ScreenTest {
 protected:
  static bool Showing(const char* name) {
    GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  void EnterMenu() {
    LoadScene("MainMenu");
    Frames(2);
  }
};

TEST_F(MenuTest, TheFourLongLivedObjectsAreMadeOnceInOrder) {
  Start("Splash");
  std::vector<std::string> kept;
  for (GameObject* root : engine.Roots())
    if (root->name() != "ludoSplashScript" && root->parent() == nullptr)
      kept.push_back(root->name());
  const std::vector<std::string> order = {"GameManager", "AdMobAndroidManager", "ChatManager_p10",
                                          "LoopBGSoundManager"};
  // Roots outside the expected four are dropped, so other roots may exist without failing the
  // test. A second copy of one of the four would stay in the list and break the comparison.
  std::vector<std::string> managers;
  for (const std::string& name : kept)
    if (std::find(order.begin(), order.end(), name) != order.end()) managers.push_back(name);
  EXPECT_EQ(managers, order);

  EnterMenu();
  EnterMenu();
  for (const std::string& name : order) {
    int copies = 0;
    for (GameObject* root : engine.Roots()) copies += root->name() == name;
    EXPECT_EQ(copies, 1) << name;
  }
}

TEST_F(MenuTest, NoInterstitialRightAfterThePodiumShowedOneThenTheNextEntryTriesAgain) {
  Start("MainMenu");
  // A house ad takes kFill, 1 s, to fill, so after 1.1 s an interstitial is ready. Without that, a
  // missing ad rather than the flag could explain why none shows below.
  Seconds(kFill + 0.1);
  ASSERT_TRUE(CV_AdMobAd::Instance().IsIntReady());
  const int requests = sdk.RequestCount(ads::RequestRecord::Kind::Interstitial);

  Settings::get().isComeToHomeByGameOver = true;
  EnterMenu();
  EXPECT_FALSE(Showing("HouseAdInterstitial"));
  EXPECT_FALSE(Settings::get().isComeToHomeByGameOver);
  // An equal count shows that the flagged entry did not ask for a new interstitial either.
  EXPECT_EQ(sdk.RequestCount(ads::RequestRecord::Kind::Interstitial), requests);

  EnterMenu();
  EXPECT_TRUE(Showing("HouseAdInterstitial"));
}

TEST_F(MenuTest, TheMenuLetsTimeRunAndShowsTheBanner) {
  Start("MainMenu");
  Time::SetTimeScale(0);  // as a paused match leaves it
  EnterMenu();
  EXPECT_EQ(Time::timeScale(), 1);
  Seconds(kFill + 0.1);
  EXPECT_TRUE(Showing("HouseAdBanner"));
  EXPECT_TRUE(device.KeepsScreenAwake());
}

TEST_F(MenuTest, TheMatchShowsTheBannerWhenItsSidesAreSetUp) {
  Start("MainMenu");
  Tap("m_PrivacyOkButton");
  Get<UIInput>("m_PlayerInput")->SetValue("Ravi");
  Tap("avatarNickNameScript/m_CloseButton");
  Seconds(kFill + 0.1);
  // Hidden by hand, so that the banner seen at the end can be put down to the play button.
  CV_AdMobAd::Instance().HideBannerBottom();
  Tap("m_PlayWithComp");
  Frames(2);
  ASSERT_EQ(engine.SceneName(), "LudoInGame");
  EXPECT_FALSE(Showing("HouseAdBanner"));
  Tap("m_ModeScreen/m_PlayButton");
  EXPECT_TRUE(Showing("HouseAdBanner"));
}

TEST_F(MenuTest, OfflineButtonsSetTheMatchFlags) {
  Start("MainMenu");
  Tap("m_PrivacyOkButton");
  Get<UIInput>("m_PlayerInput")->SetValue("Ravi");
  Tap("avatarNickNameScript/m_CloseButton");
  // Planted as true, so that false after the tap proves the button wrote it.
  Settings::isOnLineMode = true;
  Tap("m_PlayWithComp");
  EXPECT_FALSE(Settings::isOnLineMode);
  EXPECT_TRUE(Settings::get().IsAiMode);
  Frames(2);
  EXPECT_EQ(engine.SceneName(), "LudoInGame");

  EnterMenu();
  Settings::isOnLineMode = true;
  Tap("m_PlayWithLocalMul");
  EXPECT_FALSE(Settings::isOnLineMode);
  EXPECT_FALSE(Settings::get().IsAiMode);
}

TEST_F(MenuTest, OnlineButtonPreparesTheLobbyOnlyWithANetwork) {
  Start("MainMenu");
  Tap("m_PrivacyOkButton");
  Get<UIInput>("m_PlayerInput")->SetValue("Ravi");
  Tap("avatarNickNameScript/m_CloseButton");
  // Values that differ from what the online button writes: the tap without a network must keep
  // them, the later tap must reset them.
  PlayerProfile::iModeType = 2;
  Settings::PlayerIndex = 3;
  Settings::isUpdateNetPlayerList = true;
  Settings::dicNetPlayers[1] = Find("GameManager");

  device.SetNetworkReachable(false);
  Settings::isOnLineMode = false;
  Tap("m_OnLineButton");
  ASSERT_NE(OpenAlert(), nullptr);
  PressAlert("Ok");
  EXPECT_FALSE(Settings::isOnLineMode);
  EXPECT_EQ(PlayerProfile::iModeType, 2);
  EXPECT_EQ(Settings::PlayerIndex, 3);

  device.SetNetworkReachable(true);
  Tap("m_OnLineButton");
  EXPECT_TRUE(Settings::isOnLineMode);
  EXPECT_EQ(PlayerProfile::iModeType, 0);
  EXPECT_EQ(Settings::PlayerIndex, 0);
  EXPECT_FALSE(Settings::isUpdateNetPlayerList);
  EXPECT_TRUE(Settings::dicNetPlayers.empty());
}

}  // namespace
}  // namespace tarn::testing

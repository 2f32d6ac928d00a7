/*
 * Resets what the last match left behind, then leads on to the next one. Start restores game time,
 * leaves the room and connection, restarts the music and decides on the entry interstitial, with
 * the chat closed a moment later. The match buttons pass their choice on through Settings, which
 * must be written before the scene changes. The privacy notice takes precedence over both the
 * interstitial and the other back-key actions.
 */
#include "shell/main_menu_script.h"

#include "platform/alerts.h"
#include "platform/device.h"
#include "platform/multiplayer.h"
#include "profile/player_profile.h"
#include "shell/chat_connection.h"
#include "shell/constants.h"
#include "shell/cv_admob_ad.h"
#include "shell/settings.h"

namespace tarn {

void MainMenuScript::Start() {
  // The time scale outlives a scene, and the delayed chat closing below needs running time.
  Time::SetTimeScale(1);

  // Must read the stored flag before it is cleared below.
  if (m_PrivacyContainer) m_PrivacyContainer->SetActive(PlayerProfile::IsShowPrivacy());
  if (m_PrivacyOkButton) m_PrivacyOkButton->AddOnClick(this, &MainMenuScript::OkayPrivacyButtonTap);
  // Shown on the first visit only, whether or not OK is tapped.
  PlayerProfile::IsShowPrivacy(false);

  Multiplayer& multiplayer = MultiplayerService();
  // The room is left while the connection it depends on is still up.
  if (multiplayer.InRoom()) multiplayer.LeaveRoom();
  if (multiplayer.IsConnected()) multiplayer.Disconnect();

  // The player is kept across scene loads, so it is looked up by name on each visit.
  if (GameObject* music = Find("LoopBGSoundManager"))
    loop_BG_Sound_Manager = music->GetComponent<Loop_BG_Sound_Manager>();

  if (m_SettingButton) m_SettingButton->AddOnClick(this, &MainMenuScript::SettingButtonOnTap);
  if (m_RulesButton) m_RulesButton->AddOnClick(this, &MainMenuScript::RulesButtonOnTap);
  if (m_PlayWithComp) m_PlayWithComp->AddOnClick(this, &MainMenuScript::m_PlayWithCompOnTap);
  if (m_PlayWithLocalMul)
    m_PlayWithLocalMul->AddOnClick(this, &MainMenuScript::PlayWithLocalMulOnTap);
  if (m_OnLineButton) m_OnLineButton->AddOnClick(this, &MainMenuScript::OnLineButtonTap);

  if (Settings::get().isGameMusic() && loop_BG_Sound_Manager) loop_BG_Sound_Manager->PlayAudio();

  Settings& settings = Settings::get();
  // Three outcomes on entry: with nothing loaded, one is requested for later; with one loaded
  // behind the privacy notice, it waits for ClosePrivacy; otherwise it shows at once. Arriving
  // from a finished match skips all three.
  if (!settings.isComeToHomeByGameOver) {
    CV_AdMobAd& ads = CV_AdMobAd::Instance();
    if (!ads.IsIntReady())
      ads.RefreshInt();
    else if (m_PrivacyContainer && m_PrivacyContainer->activeSelf())
      isInterstitialWaiting = true;
    else
      ads.ShowInt();
  }
  // The flag counts for one arrival only, so the next visit gets its interstitial again.
  settings.isComeToHomeByGameOver = false;

  Invoke("DisconnectChat", 0.2f, [this] { DisconnectChat(); });
  CurrentDevice().SetKeepScreenAwake(true);
  CV_AdMobAd::Instance().ShowBannerBottom();
}

void MainMenuScript::Update() {
  if (!Input::GetBackKeyDown()) return;
  // The back key acts on the first of these that applies: privacy notice, settings, then the exit
  // screen, which it opens or closes.
  if (m_PrivacyContainer && m_PrivacyContainer->activeSelf()) {
    ClosePrivacy();
  } else if (settingScreen && settingScreen->gameObject()->activeSelf()) {
    // Closes through the screen's own handler, as a tap on its close button would.
    settingScreen->ClosedButtonOnTap(settingScreen->gameObject());
  } else if (exitScreenScript) {
    GameObject* exit = exitScreenScript->gameObject();
    exit->SetActive(!exit->activeSelf());
  }
}

void MainMenuScript::OkayPrivacyButtonTap(GameObject*) {
  PlayTap();
  ClosePrivacy();
}

// Shared by the OK button and the back key, so either way of closing releases the waiting
// interstitial.
void MainMenuScript::ClosePrivacy() {
  if (m_PrivacyContainer) m_PrivacyContainer->SetActive(false);
  if (!isInterstitialWaiting) return;
  // Cleared before showing, so that a second close cannot bring another interstitial.
  isInterstitialWaiting = false;
  CV_AdMobAd::Instance().ShowIntOrRefresh();
}

// Does nothing before the profile is initialised or while no chat manager is running.
void MainMenuScript::DisconnectChat() {
  if (!PlayerProfile::isProfileInit()) return;
  if (ChatConnection* chat = ChatConnection::Current.get()) chat->Disconnect();
}

void MainMenuScript::PlayTap() {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
}

// Both offline buttons come through here and differ only in the computer flag.
void MainMenuScript::StartOfflineMatch(GameObject* button, bool againstComputer) {
  Settings::isOnLineMode = false;
  Settings::get().IsAiMode = againstComputer;
  PlayTap();
  // A disabled button cannot start a second load while the scene changes.
  if (auto* tapped = button->GetComponent<UIButton>()) tapped->SetIsEnabled(false);
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::LudoInGame)));
}

void MainMenuScript::m_PlayWithCompOnTap(GameObject* go) {
  StartOfflineMatch(go, true);
}

void MainMenuScript::PlayWithLocalMulOnTap(GameObject* go) {
  StartOfflineMatch(go, false);
}

void MainMenuScript::OnLineButtonTap(GameObject* go) {
  // Checked before anything is changed, so after the alert the button still works and the banner
  // stays.
  if (!CurrentDevice().IsNetworkReachable()) {
    ShowAlert("No Internet ", "Please check internet connectivity!", {"Ok"});
    return;
  }
  PlayerProfile::iModeType = 0;
  CV_AdMobAd::Instance().HideBannerBottom();
  PlayTap();
  // Clears the player list of an earlier online match before the online scene opens.
  Settings::isOnLineMode = true;
  Settings::PlayerIndex = 0;
  Settings::isUpdateNetPlayerList = false;
  Settings::dicNetPlayers.clear();
  if (auto* tapped = go->GetComponent<UIButton>()) tapped->SetIsEnabled(false);
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::OnLineModeScene)));
}

void MainMenuScript::RulesButtonOnTap(GameObject*) {
  PlayTap();
  if (!rulesScript) return;
  rulesScript->gameObject()->SetActive(true);
  rulesScript->ShowRulesScreen();
}

void MainMenuScript::SettingButtonOnTap(GameObject*) {
  PlayTap();
  if (settingScreen) settingScreen->gameObject()->SetActive(true);
}

}  // namespace tarn

/*
 * Shows how a match ended and leads out of it. Start wires the taps, with both home buttons
 * sharing one handler, and UpdatePodiumRank picks the view from Settings::isOnLineMode. An offline
 * result fills the table rows, while an online one hides the table and puts the outcome in the
 * labels. Either way out plays a tap sound, calls ShowAdMobAds and then starts loading the next
 * scene.
 */
#include "board/podium_screen.h"

#include "board/kelv_player_script.h"
#include "platform/multiplayer.h"
#include "shell/constants.h"
#include "shell/cv_admob_ad.h"
#include "shell/settings.h"

namespace tarn {
namespace {

// An absent side or label gives an empty name, so the row can still be filled.
std::string NameOf(const Kelv_PlayerScript* side) {
  return side && side->lbl_Name ? side->lbl_Name->text : std::string();
}

void ShowButton(const Ref<UIButton>& button, bool shown) {
  if (button) button->gameObject()->SetActive(shown);
}

}  // namespace

void PodiumScreen::Start() {
  if (m_HomeButton) m_HomeButton->AddOnClick(this, &PodiumScreen::HomeButtonTap);
  if (m_OnLineHomeButton) m_OnLineHomeButton->AddOnClick(this, &PodiumScreen::HomeButtonTap);
  if (m_ReplayButton) m_ReplayButton->AddOnClick(this, &PodiumScreen::ReplayButtonTap);
}

void PodiumScreen::UpdatePodiumRank(Kelv_PlayerScript* you, Kelv_PlayerScript* opp) {
  if (!you || !opp) return;
  // Asking this early gives an interstitial time to load before a tap on the way out looks for
  // one.
  if (CV_AdMobAd& ads = CV_AdMobAd::Instance(); !ads.IsIntReady()) ads.RefreshInt();
  if (soundManager) soundManager->PlayAudio(SoundManager::CHEERUP_SOUND);
  if (lbl_MsgWinner) lbl_MsgWinner->gameObject()->SetActive(false);
  if (table) table->gameObject()->SetActive(true);
  const bool online = Settings::isOnLineMode;
  if (online) {
    if (table) table->gameObject()->SetActive(false);
    if (lbl_Winner) lbl_Winner->text = you->isWinner ? "Winner" : "try again";
    if (lbl_MsgWinner) {
      lbl_MsgWinner->gameObject()->SetActive(true);
      lbl_MsgWinner->text = you->isWinner ? "You won the match." : "Better luck next time!";
    }
  } else if (arrRows.size() >= 2) {
    // Only you->isWinner decides: when it is false, opp takes row 0 as the winner and you take row
    // 1.
    const Kelv_PlayerScript* winner = you->isWinner ? you : opp;
    const Kelv_PlayerScript* loser = you->isWinner ? opp : you;
    if (arrRows[0]) arrRows[0]->SetValues(NameOf(winner), "Winner");
    if (arrRows[1]) arrRows[1]->SetValues(NameOf(loser), "Loser");
  }
  ShowButton(m_HomeButton, !online);
  ShowButton(m_OnLineHomeButton, online);
  ShowButton(m_ReplayButton, !online);
}

void PodiumScreen::HomeButtonTap(GameObject*) {
  const bool online = Settings::isOnLineMode;
  // The room is left before the scene load starts, and only if the device is still in one.
  if (online && MultiplayerService().InRoom()) MultiplayerService().LeaveRoom();
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  ShowAdMobAds();
  StartCoroutine(Constants::LoadScene(
      0, std::string(online ? Constants::OnLineModeScene : Constants::MainMenu)));
}

void PodiumScreen::ReplayButtonTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  ShowAdMobAds();
  // The match flags are left as they are: the new match is of the same kind.
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::LudoInGame)));
}

void PodiumScreen::ShowAdMobAds() {
  CV_AdMobAd& ads = CV_AdMobAd::Instance();
  if (ads.IsIntReady()) {
    Settings::get().isComeToHomeByGameOver = true;
    ads.ShowInt();
  } else {
    ads.RefreshInt();
  }
}

}  // namespace tarn

/*
 * Slides a panel down with the stake and the prizes for two, three or four players, then takes it
 * away after 5 s or on an earlier tap. ShowInfo reads the stake and player count from the Settings
 * statics, so both must be set before it is called. Timer and button both end in HideInfo, which
 * clears isTouchEnable so that further taps are ignored until the next ShowInfo.
 */
#include "shell/show_info_screen.h"

#include <string>

#include "shell/settings.h"

namespace tarn {
namespace {

// The stake times a factor, both single-precision, truncated (100 x 1.05 pays 104).
std::string Prize(float factor) {
  const float stake = static_cast<float>(Settings::PlayerBetAmounts);
  return std::to_string(static_cast<int>(stake * factor));
}

}  // namespace

void ShowInfoScreen::Start() {
  if (m_ReturnButton) m_ReturnButton->AddOnClick(this, &ShowInfoScreen::ReturnButtonOnTap);
}

void ShowInfoScreen::ShowInfo() {
  if (MovingPanel) {
    MovingPanel->transform.localPosition = {0, 100, 0};
    TweenPosition::Begin(MovingPanel.get(), 0.4f, {0, 0, 0})->method = Ease::EaseInOut;
  }
  if (lbl_EntryAmount)
    lbl_EntryAmount->text = "your Entry amount : " + std::to_string(Settings::PlayerBetAmounts);
  if (lbl_WinnerPosRewards) {
    switch (Settings::MaxOnLinePlayers) {
      case 2:
        lbl_WinnerPosRewards->text = "1st : " + Prize(1.8f) + " , 2nd : 0 ";
        break;
      case 3:
        // A stake of 25 shows 42 for first place, from 42.5, and 12 for second, from 12.5.
        lbl_WinnerPosRewards->text =
            "1st : " + Prize(1.7f) + " \n 2nd : " + Prize(0.5f) + " , 3th : 0 ";
        break;
      case 4:
        lbl_WinnerPosRewards->text = "1st : " + Prize(1.6f) + " , 2nd : " + Prize(1.05f) +
                                     " \n 3th : " + Prize(0.5f) + " , 4th : 0 ";
        break;
      default:
        break;
    }
  }
  isTouchEnable = true;
  Invoke("HideInfo", 5, [this] { HideInfo(); });
}

void ShowInfoScreen::ReturnButtonOnTap(GameObject*) {
  if (!isTouchEnable) return;
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  HideInfo();
}

void ShowInfoScreen::HideInfo() {
  // Without this, a panel closed at 2 s and shown again at 3 s would be hidden at 5 s by the first
  // timer.
  CancelInvoke("HideInfo");
  isTouchEnable = false;
  if (MovingPanel)
    TweenPosition::Begin(MovingPanel.get(), 0.25f, {0, 100, 0})->method = Ease::EaseInOut;
}

}  // namespace tarn

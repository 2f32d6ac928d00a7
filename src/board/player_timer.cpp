// The turn timer: a countdown ring and number (15 s, or the clock the set-up chose) with a
// ticking sound that grows louder, the time-over banner and the random move made for a late
// side; the opponent-left banner.
#include <cmath>

#include "board/in_game_manager_script.h"
#include "board/kelv_player_script.h"
#include "board/podium_screen.h"
#include "profile/util.h"
#include "shell/settings.h"

namespace tarn {

void Kelv_PlayerScript::StartTimer() {
  // Without a clock the turn waits for its move as long as it takes.
  if (fMaxTimeToChaal <= 0) {
    StopTimer();
    return;
  }
  if (Settings::get().isGameSoundFX()) {
    if (m_TimerSounObj) m_TimerSounObj->SetActive(true);
    // Silent at first: UpdateTimer raises the volume only once 40% of the time has passed.
    if (timerAudioSource) timerAudioSource->SetVolume(0);
  }
  if (spr_TimerBg) {
    spr_TimerBg->gameObject()->SetActive(true);
    spr_TimerBg->fillAmount = 1;
  }
  SetColor(1);  // not the colour the last turn ended in
  if (lbl_TimerCount) {
    lbl_TimerCount->gameObject()->SetActive(true);
    lbl_TimerCount->text = std::to_string(static_cast<int>(fMaxTimeToChaal));
  }
  fTimerTime = 0;
  Invoke("UpdateTimer", 0.1f, [this] { UpdateTimer(); });
}

// Counts ticks of 0.1 s and schedules itself again after each one. During a pause it keeps ticking
// without adding time, so the countdown goes on where it stood.
void Kelv_PlayerScript::UpdateTimer() {
  CancelInvoke("UpdateTimer");
  if (Settings::isPause) {
    Invoke("UpdateTimer", 0.1f, [this] { UpdateTimer(); });
    return;
  }
  fTimerTime += 0.1f;
  const float fill = 1 - fTimerTime / fMaxTimeToChaal;
  if (spr_TimerBg) spr_TimerBg->fillAmount = fill;
  SetColor(fill);
  if (Settings::get().isGameSoundFX()) {
    if (m_TimerSounObj) m_TimerSounObj->SetActive(true);
    // With 15 s the ticking becomes audible at about 6 s, at volume 0.4 * 0.6 = 0.24, and rises to
    // 0.6 at the end.
    if (fTimerTime >= 0.4f * fMaxTimeToChaal && timerAudioSource)
      timerAudioSource->SetVolume((1 - fill) * 0.6f);
  } else if (m_TimerSounObj) {
    m_TimerSounObj->SetActive(false);
  }
  // The added 1 rounds the time left up: with 14.9 s left the label shows 15, with 0.5 s left it
  // shows 1.
  if (lbl_TimerCount)
    lbl_TimerCount->text = std::to_string(static_cast<int>(fMaxTimeToChaal + 1 - fTimerTime));
  if (fTimerTime >= fMaxTimeToChaal) {
    fTimerTime = fMaxTimeToChaal;
    EndTimer();
    return;
  }
  Invoke("UpdateTimer", 0.1f, [this] { UpdateTimer(); });
}

// f is the share of time left. Above one half red rises as f falls, 0.75 giving {0.5, 1, 0}; below
// it green falls, 0.25 giving {1, 0.5, 0}. Both formulas meet at {1, 1, 0}.
void Kelv_PlayerScript::SetColor(float f) {
  if (!spr_TimerBg) return;
  // Green when full, yellow at half, red when empty.
  spr_TimerBg->color = f > 0.5f && f <= 1 ? Color{2 * (1 - f), 1, 0, 1} : Color{1, 2 * f, 0, 1};
}

void Kelv_PlayerScript::SilenceTimer() {
  if (m_TimerSounObj) m_TimerSounObj->SetActive(false);
}

void Kelv_PlayerScript::StopTimer() {
  if (m_TimerSounObj) m_TimerSounObj->SetActive(false);
  CancelInvoke("UpdateTimer");
  if (spr_TimerBg) spr_TimerBg->gameObject()->SetActive(false);
  if (lbl_TimerCount) lbl_TimerCount->gameObject()->SetActive(false);
}

void Kelv_PlayerScript::EndTimer() {
  // Online the side is locked directly and not through TurnEnd, which would tell the other device
  // that the turn is over before the random move is made.
  if (Settings::isOnLineMode) {
    StopTimer();
    HideBoxCollider();
    StartCoroutine(TimeOutAutoPlayerChaalForNormalMode(2));
    ShowOnlineTimeOverBg();
    return;
  }
  ShowOnlineTimeOverBg();
  TurnEnd();
  StopTimer();
  if (!Settings::isTigerGoatMode)
    StartCoroutine(TimeOutAutoPlayerChaalForNormalMode(0));
  else if (isTiger)
    StartCoroutine(TimeOutAutoPlayerChaalForTiger());
  else
    StartCoroutine(TimeOutAutoPlayerChaalForGoat());
}

bool Kelv_PlayerScript::ResultsShowing() const {
  const InGameManagerScript* manager = _InGameManagerScript.get();
  return manager && manager->podiumScreen && manager->podiumScreen->gameObject()->activeSelf();
}

void Kelv_PlayerScript::ShowBanner(const Ref<GameObject>& banner, const Ref<TweenPosition>& slide,
                                   const Ref<TweenScale>& grow) {
  if (banner) banner->SetActive(true);
  // Either tween may be missing; the loop skips a null one.
  const std::initializer_list<UITweener*> tweens = {slide.get(), grow.get()};
  for (UITweener* tween : tweens)
    if (tween) {
      // Without the reset a banner shown a second time would start from where its tweens ended.
      tween->ResetToBeginning();
      tween->PlayForward();
    }
}

void Kelv_PlayerScript::ShowOnlineTimeOverBg() {
  Util::Log(" CallbackRollDaiOn ");
  // Cancelled before the early return, so that the countdown ends even when no banner is shown.
  CancelInvoke("UpdateTimer");
  // No banner covers the results of an online match.
  if (Settings::isOnLineMode && ResultsShowing()) return;
  ShowBanner(m_TimeOutBg, TimeOutTweenPos, TimeOutTweenScl);
  Invoke("HideOnlineTimeOutBg", 1.5f, [this] { HideOnlineTimeOutBg(); });
}

void Kelv_PlayerScript::HideOnlineTimeOutBg() {
  // ResetTurn also calls this directly; a hide still scheduled would otherwise cut short a later
  // banner.
  CancelInvoke("HideOnlineTimeOutBg");
  if (m_TimeOutBg) m_TimeOutBg->SetActive(false);
}

void Kelv_PlayerScript::ShowLeaveFromBg() {
  Util::Log(" CallbackRollDaiOn ");
  if (Settings::isOnLineMode && ResultsShowing()) return;
  ShowBanner(LeaveFromGameBg, LeaveFromGameTweenPos, LeaveFromGameTweenScl);
  if (InGameManagerScript* manager = _InGameManagerScript.get()) manager->StopAllTimer();
  Invoke("HideLeaveFromBg", 1.5f, [this] { HideLeaveFromBg(); });
}

void Kelv_PlayerScript::HideLeaveFromBg() {
  CancelInvoke("HideLeaveFromBg");
  if (LeaveFromGameBg) LeaveFromGameBg->SetActive(false);
}

void Kelv_PlayerScript::RemodeNetPlayer() {
  StopTimer();
  // The side of the player who left loses: after the wait its piece list is emptied and its turn
  // reported as over.
  StartCoroutine(SendCallBackToGameOver(2));
  ShowLeaveFromBg();
}

}  // namespace tarn

// The side panel: the bobbing turn arrow, the live-piece counter and the add-friend button.
#include <cstdlib>

#include "board/in_game_manager_script.h"
#include "board/kelv_player_script.h"
#include "profile/player_profile.h"
#include "shell/settings.h"

namespace tarn {

void Kelv_PlayerScript::Awake() {
  if (m_TimeOutBg) m_TimeOutBg->SetActive(false);
}

void Kelv_PlayerScript::Start() {
  if (m_AddFriendButton)
    m_AddFriendButton->AddOnClick(this, &Kelv_PlayerScript::AddFriendButtonOnTap);
  if (m_Arrow) pos = m_Arrow->transform.localPosition;
}

void Kelv_PlayerScript::OnEnable() {
  // The resting place is read before StopArrowAnim, which writes pos back to the arrow.
  if (m_Arrow) pos = m_Arrow->transform.localPosition;
  StopArrowAnim();
}

void Kelv_PlayerScript::PlayArrowAnim() {
  if (InGameManagerScript* manager = _InGameManagerScript.get())
    manager->HideAllLineAndVertexActived();
  if (m_Arrow) {
    m_Arrow->SetActive(true);
    // Back at rest first, so that the swing runs between pos and 30 units to its left, wherever an
    // earlier tween left the arrow.
    m_Arrow->transform.localPosition = pos;
    toPos = {pos.x - 30, pos.y, pos.z};
    TweenPosition* swing = TweenPosition::Begin(m_Arrow.get(), 0.3f, toPos);
    swing->method = Ease::EaseInOut;
    swing->style = UITweener::Style::PingPong;
  }
  if (!Settings::isOnLineMode) {
    StartTimer();
    return;
  }
  // Online only the device that owns this side counts the turn down; the other one shows a plain
  // background instead of the ring.
  if (HasOwnView()) {
    StartTimer();
    if (OnlineTimerBg) OnlineTimerBg->SetActive(false);
    return;
  }
  // The opponent's device times this turn.
  if (spr_TimerBg) spr_TimerBg->gameObject()->SetActive(false);
  if (OnlineTimerBg) OnlineTimerBg->SetActive(true);
}

// Ends the clock together with the arrow, so HideBoxCollider, which calls this, also cancels a
// running countdown.
void Kelv_PlayerScript::StopArrowAnim() {
  if (m_Arrow) {
    // The tween is switched off before the position is restored, or it would go on moving the
    // arrow.
    if (auto* swing = m_Arrow->GetComponent<TweenPosition>()) swing->SetEnabled(false);
    m_Arrow->transform.localPosition = pos;
    m_Arrow->SetActive(false);
  }
  if (spr_TimerBg) spr_TimerBg->gameObject()->SetActive(false);
  if (OnlineTimerBg) OnlineTimerBg->SetActive(false);
  StopTimer();
}

Routine Kelv_PlayerScript::UpdateCount(float delay, float duration) {
  co_await WaitForSeconds{delay};
  if (!lbl_Count) co_return;
  // The count starts from the number the label shows now, read back from its text; text that is no
  // number reads as 0.
  const int shown = std::atoi(lbl_Count->text.c_str());
  GameObject* counter = tlc_Count ? tlc_Count->gameObject() : lbl_Count->gameObject();
  TweenLabelCounter::Begin(counter, duration, shown, iNoOfGotiLive())->method = Ease::EaseInOut;
}

void Kelv_PlayerScript::CheckAndShowAddFriendButton(const std::string& strID) {
  playerId = strID;
  if (!m_AddFriendButton) return;
  m_AddFriendButton->gameObject()->SetActive(!PlayerProfile::IsFriend(strID));
}

void Kelv_PlayerScript::AddFriendButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  PlayerProfile::AddFriend(playerId);
  if (!m_AddFriendButton) return;
  // Disabled before the half-second shrink, so that a second tap does not add the friend again.
  m_AddFriendButton->SetIsEnabled(false);
  TweenScale* shrink = TweenScale::Begin(m_AddFriendButton->gameObject(), 0.5f, {0, 0, 0});
  shrink->method = Ease::BounceOut;
}

}  // namespace tarn

/*
 * Fills one friend row and drives its status dot and invite feedback. InitRow keeps the raw id in
 * sId, which the list uses to match updates to rows, while the labels get the text from ShownText.
 * It then passes the chosen status to UpdateStatus. Each widget is tested before use, so a row may
 * lack some of them.
 */
#include "social/friend_prefab_script.h"

#include "platform/chat.h"
#include "profile/player_profile.h"
#include "profile/shown_text.h"

namespace tarn {
namespace {

constexpr float kRowFadeSeconds = 1;
constexpr float kMarkFadeDelay = 2;
constexpr float kButtonBackDelay = 3;

void FadeAfter(UIWidget* widget, float delay, float alpha) {
  TweenAlpha* fade = TweenAlpha::Begin(widget->gameObject(), kRowFadeSeconds, alpha);
  fade->delay = delay;
}

}  // namespace

void FriendPrefabScript::InitRow(const std::string& name, const std::string& id, int lastStatus) {
  // A friend's id may have come from an opponent's device.
  if (lbl_Name) lbl_Name->text = ShownText(name);
  if (lbl_Id) lbl_Id->text = "ID : " + ShownText(id);
  sId = id;
  const auto& last = PlayerProfile::dicLastFriendsStatus;
  if (auto found = last.find(id); found != last.end()) lastStatus = found->second;
  UpdateStatus(lastStatus);
}

void FriendPrefabScript::UpdateStatus(int status) {
  if (!m_Status) return;
  switch (status) {
    case ChatUserStatus::Offline:
      m_Status->color = kOffline;
      break;
    case ChatUserStatus::Online:
      m_Status->color = kOnline;
      break;
    case ChatUserStatus::Playing:
      m_Status->color = kPlaying;
      break;
    default:
      break;
  }
}

void FriendPrefabScript::ShowInviteSent() {
  if (UISprite* button =
          m_SendInviteButton ? m_SendInviteButton->GetComponent<UISprite>() : nullptr) {
    // Start from transparent, because the fade to 1 begins only after its delay: the button stays
    // hidden for 3 s and is fully back after 4 s.
    button->SetAlpha(0);
    FadeAfter(button, kButtonBackDelay, 1);
  }
  if (UISprite* mark = m_TickMark.get()) {
    mark->SetAlpha(1);
    FadeAfter(mark, kMarkFadeDelay, 0);
  }
}

}  // namespace tarn

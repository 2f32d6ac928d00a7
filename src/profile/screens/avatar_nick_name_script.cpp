/*
 * Runs the first-run choice of name and avatar. Start clears the input and launches ListAvatars,
 * which builds the items and preselects the first. Each item stores its own number when tapped and
 * then calls OnTapCallBack, which only moves the mark. The avatar is therefore already stored when
 * the confirm button checks the name and creates the profile.
 */
#include "profile/screens/avatar_nick_name_script.h"

#include "identity/identity.h"
#include "platform/alerts.h"
#include "profile/avatar_manager.h"
#include "profile/player_profile.h"
#include "profile/screens/avatar_item_script.h"
#include "profile/screens/avatar_nick_name_item_script.h"
#include "profile/screens/list_item.h"

namespace tarn {

void AvatarNickNameScript::Start() {
  if (m_CloseButton) m_CloseButton->AddOnClick(this, &AvatarNickNameScript::CloseButtonOnTap);
  if (m_PlayerInput) {
    m_PlayerInput->SetValue("");
    m_PlayerInput->defaultText = "Enter your name";
  }
  if (listAvatars.empty()) StartCoroutine(ListAvatars());
}

Routine AvatarNickNameScript::ListAvatars() {
  if (!m_Grid) co_return;
  for (const AvatarItem& avatar : AvatarManager::AllVisibleAvatarsNoFB()) {
    GameObject* item = InstantiateListItem(prfb_AvatarItem, m_Grid->gameObject());
    if (!item) co_return;
    if (auto* script = item->GetComponent<AvatarNickNameItemScript>())
      script->UpdateUI(avatar.Image(), {this, &AvatarNickNameScript::OnTapCallBack});
    m_Grid->Reposition();
    listAvatars.emplace_back(item);
    // True for the first item only. Its number is stored at once, so a player who never taps an
    // avatar still has one.
    if (!selectedObjectc) {
      selectedObjectc = item;
      if (const auto number = AvatarItemScript::AvatarNumber(avatar.Image())) {
        iAvatarIndex = *number;
        PlayerProfile::AvatarIndex(*number);
      }
    }
  }
  if (!selectedObjectc) co_return;
  co_await WaitForSeconds{0.01f};
  // The mark goes through the tap handler, so the tap sound plays here too. The reference is
  // tested again because the item may have gone during the wait.
  if (selectedObjectc) OnTapCallBack(selectedObjectc.get());
}

void AvatarNickNameScript::OnTapCallBack(GameObject* item) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  for (const Ref<GameObject>& each : listAvatars)
    if (each)
      if (auto* script = each->GetComponent<AvatarNickNameItemScript>())
        if (script->SelecteBg) script->SelecteBg->SetActive(false);
  if (auto* script = item->GetComponent<AvatarNickNameItemScript>())
    if (script->SelecteBg) script->SelecteBg->SetActive(true);
}

void AvatarNickNameScript::CloseButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  const std::string name = m_PlayerInput ? m_PlayerInput->value : std::string();
  if (const identity::NameFault fault = identity::CheckName(name);
      fault != identity::NameFault::None)
    return ShowAlert("Alert", std::string(identity::Message(fault)), {"Ok"});
  // The profile must exist before the callback, whose receiver may read the new name and avatar. A
  // refused name returns earlier and leaves the screen open.
  PlayerProfile::CreateProfile(name);
  _CallBAck(true);
  gameObject()->SetActive(false);
}

}  // namespace tarn

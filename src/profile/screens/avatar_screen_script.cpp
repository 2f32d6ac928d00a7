/*
 * Builds the avatar grid once and closes the screen after a choice. A tapped item stores its
 * avatar first and then calls OnTapCallBack, which moves the mark and goes on to CloseButtonOnTap.
 * Both ways out therefore report through _CallBAck and hide the screen.
 */
#include "profile/screens/avatar_screen_script.h"

#include "profile/avatar_manager.h"
#include "profile/screens/avatar_item_script.h"
#include "profile/screens/list_item.h"

namespace tarn {

void AvatarScreenScript::Start() {
  if (m_CloseButton) m_CloseButton->AddOnClick(this, &AvatarScreenScript::CloseButtonOnTap);
  // The items outlive hiding the screen, so a filled list is not built a second time.
  if (listAvatars.empty()) ListAvatars();
}

void AvatarScreenScript::ListAvatars() {
  if (!m_Grid) return;
  m_Grid->cellWidth = kCellSize;
  m_Grid->cellHeight = kCellSize;
  for (const AvatarItem& avatar : AvatarManager::AllVisibleAvatars()) {
    GameObject* item = InstantiateListItem(prfb_AvatarItem, m_Grid->gameObject());
    if (!item) return;
    if (auto* script = item->GetComponent<AvatarItemScript>())
      script->UpdateUI(kCellSize, avatar.Image(), avatar.Image(),
                       {this, &AvatarScreenScript::OnTapCallBack});
    m_Grid->Reposition();
    listAvatars.emplace_back(item);
  }
}

void AvatarScreenScript::OnTapCallBack(GameObject* item) {
  // Every mark is cleared first, because UpdateUI may have marked the stored avatar's item when
  // the grid was built.
  for (const Ref<GameObject>& each : listAvatars)
    if (each)
      if (auto* script = each->GetComponent<AvatarItemScript>())
        if (script->SelecteBg) script->SelecteBg->SetActive(false);
  if (auto* script = item->GetComponent<AvatarItemScript>())
    if (script->SelecteBg) script->SelecteBg->SetActive(true);
  CloseButtonOnTap(item);
}

void AvatarScreenScript::CloseButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  _CallBAck(true);
  gameObject()->SetActive(false);
}

}  // namespace tarn

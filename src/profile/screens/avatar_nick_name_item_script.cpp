/*
 * Shows one selectable avatar and stores its number when tapped, using the same name parsing as
 * the picker's items. UpdateUI sets the image name and callback that ItemOnTap relies on.
 */
#include "profile/screens/avatar_nick_name_item_script.h"

#include "profile/player_profile.h"
#include "profile/screens/avatar_item_script.h"

namespace tarn {

void AvatarNickNameItemScript::Start() {
  if (!m_Bg) return;
  if (auto* button = m_Bg->GetComponent<UIButton>())
    button->AddOnClick(this, &AvatarNickNameItemScript::ItemOnTap);
}

void AvatarNickNameItemScript::UpdateUI(std::string imageName, Callback<GameObject*> callback) {
  if (m_AvatarIcon) m_AvatarIcon->spriteName = imageName;
  gameObject()->SetName(imageName);
  // Moved last, after the sprite and the object have taken the name.
  ImageName = std::move(imageName);
  _Callback = std::move(callback);
}

void AvatarNickNameItemScript::ItemOnTap(GameObject*) {
  if (const auto number = AvatarItemScript::AvatarNumber(ImageName))
    PlayerProfile::AvatarIndex(*number);
  _Callback(gameObject());
}

}  // namespace tarn

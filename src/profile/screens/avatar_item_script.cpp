/*
 * Fills one cell of the picker and turns a tap on it into a stored avatar choice. Start hooks the
 * background's button to ItemOnTap. UpdateUI has to come before a tap, as it supplies both the
 * image name that the number is read from and the callback.
 */
#include "profile/screens/avatar_item_script.h"

#include <charconv>

#include "profile/player_profile.h"

namespace tarn {

std::optional<int> AvatarItemScript::AvatarNumber(std::string_view imageName) {
  const size_t underscore = imageName.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  const std::string_view digits = imageName.substr(underscore + 1);
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The number must run to the end of the name: "UserIcon_05" gives 5, but "UserIcon_5b" stops at
  // the b and gives nothing.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

void AvatarItemScript::Start() {
  if (!m_BG) return;
  if (auto* button = m_BG->GetComponent<UIButton>())
    button->AddOnClick(this, &AvatarItemScript::ItemOnTap);
}

void AvatarItemScript::UpdateUI(float gw, std::string imageName, std::string name,
                                Callback<GameObject*> callback) {
  if (m_AvatarIcon) {
    m_AvatarIcon->spriteName = imageName;
    m_AvatarIcon->MakePixelPerfect();
    m_AvatarIcon->gameObject()->SetActive(true);
  }
  if (boxCollider) boxCollider->size = {gw, gw};
  if (m_BG) m_BG->SetSize(gw - 10, gw - 10);
  if (SelecteBg) SelecteBg->SetActive(imageName == PlayerProfile::AvatarName());
  gameObject()->SetName(std::move(name));
  ImageName = std::move(imageName);
  _Callback = std::move(callback);
}

void AvatarItemScript::ItemOnTap(GameObject*) {
  // Stored before the callback, so whoever hears of the tap already reads the new avatar.
  if (const auto number = AvatarNumber(ImageName)) PlayerProfile::AvatarIndex(*number);
  _Callback(gameObject());
}

}  // namespace tarn

/*
 * Runs the profile panel, which shows the stored avatar and name and lets the player change both.
 * Start wires the taps and has the avatar picker call UpdateAvtar, while OnEnable reloads the
 * panel from PlayerProfile. A rename goes through one button whose label text holds the mode; the
 * name must pass identity::CheckName before it is stored and copied to this panel and the badge.
 */
#include "profile/screens/player_profile_script.h"

#include "identity/identity.h"
#include "platform/alerts.h"
#include "profile/player_profile.h"
#include "profile/screens/avatar_screen_script.h"
#include "profile/screens/player_profile_icon_script.h"

namespace tarn {

void PlayerProfileScript::Start() {
  if (m_CloseButton) m_CloseButton->AddOnClick(this, &PlayerProfileScript::CloseButtonOnTap);
  if (m_PlayerEditButton)
    m_PlayerEditButton->AddOnClick(this, &PlayerProfileScript::PlayerEditButtonOnTap);
  if (m_EditNameButton)
    m_EditNameButton->AddOnClick(this, &PlayerProfileScript::EditNameButtonOnTap);
  if (avatarScreenScript) avatarScreenScript->_CallBAck = {this, &PlayerProfileScript::UpdateAvtar};
}

// The input is refilled too, so text left from an edit that was closed without Ok gives way to the
// stored name.
void PlayerProfileScript::OnEnable() {
  if (m_PlayerIcon) m_PlayerIcon->spriteName = PlayerProfile::AvatarName();
  if (lbl_PlayerName) lbl_PlayerName->text = PlayerProfile::PlayerName();
  ToggleChangeButton(true);
  if (InputName) InputName->SetValue(PlayerProfile::PlayerName());
  if (lbl_InputName) lbl_InputName->text = PlayerProfile::PlayerName();
  UpdateAvtar(false);
}

// EditNameButtonOnTap compares the button label with "Edit" to tell the modes apart, so the
// wording must match in both places.
void PlayerProfileScript::ToggleChangeButton(bool isChange) {
  if (lbl_PlayerName) lbl_PlayerName->gameObject()->SetActive(isChange);
  if (InputName) {
    InputName->gameObject()->SetActive(!isChange);
    InputName->SetSelected(!isChange);
  }
  if (lbl_EditName) lbl_EditName->text = isChange ? "Edit" : "Ok";
}

void PlayerProfileScript::UpdateAvtar(bool) {
  if (m_PlayerIcon) {
    m_PlayerIcon->gameObject()->SetActive(false);
    m_PlayerIcon->gameObject()->SetActive(true);
    m_PlayerIcon->spriteName = PlayerProfile::AvatarName();
    // Comes after spriteName is set, since the size is taken from the chosen image.
    m_PlayerIcon->MakePixelPerfect();
  }
  if (playerProfileiConScript && playerProfileiConScript->m_PlayerIcon)
    playerProfileiConScript->m_PlayerIcon->spriteName = PlayerProfile::AvatarName();
  _CallBAck(true);
}

void PlayerProfileScript::PlayTap() {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
}

void PlayerProfileScript::CloseButtonOnTap(GameObject*) {
  PlayTap();
  gameObject()->SetActive(false);
}

void PlayerProfileScript::PlayerEditButtonOnTap(GameObject*) {
  PlayTap();
  if (avatarScreenScript) avatarScreenScript->gameObject()->SetActive(true);
}

void PlayerProfileScript::EditNameButtonOnTap(GameObject*) {
  PlayTap();
  if (lbl_EditName && lbl_EditName->text == "Edit") return ToggleChangeButton(false);
  const std::string name = InputName ? InputName->value : std::string();
  using identity::NameFault;
  const NameFault fault = identity::CheckName(name);
  // These cases return without an alert and leave the input open.
  if (fault == NameFault::Empty || fault == NameFault::TooShort ||
      name == PlayerProfile::PlayerName())
    return;
  if (fault != NameFault::None) return ShowAlert("", std::string(identity::Message(fault)), {"OK"});
  ToggleChangeButton(true);
  PlayerProfile::Rename(name);
  // The labels are set by hand, since OnEnable does not run again while the panel stays open.
  if (lbl_PlayerName) lbl_PlayerName->text = name;
  if (playerProfileiConScript && playerProfileiConScript->lbl_PlayerName)
    playerProfileiConScript->lbl_PlayerName->text = name;
}

}  // namespace tarn

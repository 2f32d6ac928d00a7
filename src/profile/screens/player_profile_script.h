// The profile panel: a larger view of the player's avatar and name, with renaming and the way to
// the avatar picker.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class AvatarScreenScript;
class PlayerProfileiConScript;

class PlayerProfileScript : public Component {
 public:
  Ref<UISprite> m_PlayerIcon;
  Ref<UIButton> m_PlayerEditButton;  // opens the avatar picker
  Ref<UILabel> lbl_PlayerName;
  Ref<UIInput> InputName;
  Ref<UILabel> lbl_InputName;
  Ref<UIButton> m_EditNameButton;
  Ref<UILabel> lbl_EditName;
  Ref<UIButton> m_CloseButton;
  Callback<bool> _CallBAck;
  Ref<AvatarScreenScript> avatarScreenScript;
  Ref<PlayerProfileiConScript> playerProfileiConScript;
  Ref<SoundManager> soundManager;

  void Start() override;
  void OnEnable() override;

  // true: showing the name with "Edit"; false: editing it in the input with "Ok".
  void ToggleChangeButton(bool isChange);
  void UpdateAvtar(bool bV);

  void CloseButtonOnTap(GameObject* go);
  void PlayerEditButtonOnTap(GameObject* go);
  // Starts editing, or stores an acceptable name; an unacceptable one keeps the editing going.
  void EditNameButtonOnTap(GameObject* go);

 private:
  void PlayTap();
};

}  // namespace tarn

// The first-run screen: the new player types a name and picks an avatar, and so gets a player id.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class AvatarNickNameScript : public Component {
 public:
  Ref<UIInput> m_PlayerInput;
  Ref<UITable> m_Grid;
  std::string prfb_AvatarItem;
  Ref<UIButton> m_CloseButton;  // confirms
  std::vector<Ref<GameObject>> listAvatars;
  Callback<bool> _CallBAck;
  int iAvatarIndex = 0;
  Ref<GameObject> selectedObjectc;  // the item selected first
  Ref<SoundManager> soundManager;

  void Start() override;

  // Lists the avatars; the first becomes the player's avatar and is marked a moment later.
  Routine ListAvatars();
  // Marks the item alone.
  void OnTapCallBack(GameObject* item);
  // Creates the profile when the name is acceptable; otherwise says why in an alert.
  void CloseButtonOnTap(GameObject* go);
};

}  // namespace tarn

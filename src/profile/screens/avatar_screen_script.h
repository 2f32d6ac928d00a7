// The avatar picker: every visible avatar in a grid; a tap picks one and closes the picker.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class AvatarScreenScript : public Component {
 public:
  static constexpr float kCellSize = 173;

  Ref<UIGrid> m_Grid;
  std::string prfb_AvatarItem;
  Ref<UIButton> m_CloseButton;
  std::vector<Ref<GameObject>> listAvatars;
  Callback<bool> _CallBAck;
  Ref<SoundManager> soundManager;

  void Start() override;

  void ListAvatars();
  // Marks the tapped item alone, then closes.
  void OnTapCallBack(GameObject* item);
  void CloseButtonOnTap(GameObject* go);
};

}  // namespace tarn

// A stand-alone "disconnected" panel that a scene may hold; its OK button leaves any room and
// returns to the main menu.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class DisconnectedScript : public Component {
 public:
  Ref<UIButton> m_OkButton;
  Ref<SoundManager> _SoundManager;

  void Start() override;
  void OkButtonOnTap(GameObject* go);
};

}  // namespace tarn

// The add-by-id panel: checks the typed player id, adds the friend and refreshes the list.
#pragma once

#include <string_view>

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class ShowFriendScreen;

class AddFriendScreen : public Component {
 public:
  Ref<ShowFriendScreen> showFriendScreen;
  Ref<UIButton> m_ClosedButton;
  Ref<UIButton> m_AddButton;
  Ref<UIInput> m_AddPlayerIdInput;
  Ref<SoundManager> soundManager;

  void Start() override;
  void OnEnable() override;

  void ClosedButtonOnTap(GameObject* go);
  void AddButtonOnTap(GameObject* go);

  // A decimal integer, with blanks around it and a leading sign allowed.
  static bool ParsesAsInteger(std::string_view text);

 private:
  void PlayTap();
};

}  // namespace tarn

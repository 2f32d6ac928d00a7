// A pair of buttons that open the add-friend panel and the friends list.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class AddShowFriendManagerScript : public Component {
 public:
  Ref<UIButton> m_AddFriendButton;
  Ref<UIButton> m_ShowFriendsButton;
  Ref<GameObject> m_AddFriendScreen;
  Ref<GameObject> m_ShowFrienScreen;
  Ref<SoundManager> soundManager;

  void Start() override;

  void AddFriendButtonOnTap(GameObject* go);
  void ShowFriendsButtonOnTap(GameObject* go);

 private:
  void Open(const Ref<GameObject>& screen);
};

}  // namespace tarn

/*
 * Gives each of two buttons a tap handler that calls Open with its own screen, which plays the tap
 * sound and activates that object.
 */
#include "social/add_show_friend_manager_script.h"

#include "shell/bind_taps.h"
namespace tarn {

void AddShowFriendManagerScript::Start() {
  BindTaps(this, {{m_AddFriendButton, &AddShowFriendManagerScript::AddFriendButtonOnTap},
                  {m_ShowFriendsButton, &AddShowFriendManagerScript::ShowFriendsButtonOnTap}});
}

void AddShowFriendManagerScript::Open(const Ref<GameObject>& screen) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  // With no screen set, the tap is still heard but nothing opens.
  if (screen) screen->SetActive(true);
}

void AddShowFriendManagerScript::AddFriendButtonOnTap(GameObject*) {
  Open(m_AddFriendScreen);
}

void AddShowFriendManagerScript::ShowFriendsButtonOnTap(GameObject*) {
  Open(m_ShowFrienScreen);
}

}  // namespace tarn

#include "social/add_show_friend_manager_script.h"

namespace tarn {

void AddShowFriendManagerScript::Start() {
  if (m_AddFriendButton)
    m_AddFriendButton->AddOnClick(this, &AddShowFriendManagerScript::AddFriendButtonOnTap);
  if (m_ShowFriendsButton)
    m_ShowFriendsButton->AddOnClick(this, &AddShowFriendManagerScript::ShowFriendsButtonOnTap);
}

void AddShowFriendManagerScript::Open(const Ref<GameObject>& screen) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  if (screen) screen->SetActive(true);
}

void AddShowFriendManagerScript::AddFriendButtonOnTap(GameObject*) {
  Open(m_AddFriendScreen);
}

void AddShowFriendManagerScript::ShowFriendsButtonOnTap(GameObject*) {
  Open(m_ShowFrienScreen);
}

}  // namespace tarn

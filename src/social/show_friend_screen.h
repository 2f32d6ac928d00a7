// The friends list panel: a row per friend with their status, kept up to date while the panel
// is the chat manager's status listener. In list mode a row deletes its friend; in invite mode
// (the waiting room's panel) it invites the friend into the room just created.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/json.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class AddFriendScreen;
class FriendPrefabScript;

class ShowFriendScreen : public Component {
 public:
  static constexpr float kRefreshAfterDeleteSeconds = 0.5f;
  static constexpr float kRowGoneSeconds = 0.1f;

  std::vector<std::string> friendsList;        // ids that have a row, in row order
  std::vector<Ref<GameObject>> gofriendsList;  // the rows, in the same order
  bool isInviteMode = false;
  std::string NetRoomId;  // the friend room's name, put into invites

  Ref<UILabel> lbl_Header;
  Ref<UIButton> m_ClosedButton;
  Ref<UIButton> m_AddFriendButton;
  Ref<UIButton> m_InviteAllFriendButton;
  Ref<AddFriendScreen> addFriendScreen;
  std::string prfb_FriendPrefab;
  Ref<UITable> table;
  Ref<UILabel> lbl_NoFriend;
  Ref<SoundManager> soundManager;

  void Start() override;
  void OnEnable() override;

  // The waiting room's panel: rows made from now on invite.
  void UpdateHeaderTextForInvite();
  void RefreshList();
  // Adds rows for friends without one, and listens to their statuses.
  void DisplayFriends();
  void StatusUpdate(const std::string& user, int status, bool gotMessage, const Json& message);

  void ClosedButtonOnTap(GameObject* go);
  void AddFriendButtonOnTap(GameObject* go);
  void InviteAllFriendButtonOnTap(GameObject* go);
  void DeleteButtonOnTap(GameObject* go);
  void SendInviteButtonOnTap(GameObject* go);

 private:
  void PlayTap();
  void SendInvite(FriendPrefabScript& row);
  void DeleteRow(const Ref<FriendPrefabScript>& row);
};

}  // namespace tarn

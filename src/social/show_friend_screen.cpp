/*
 * Keeps a row for each friend in the player profile and links the rows to chat. Enabling the panel
 * runs DisplayFriends, which adds the missing rows and then registers StatusUpdate with the chat
 * manager; updates find their row by user id. friendsList and gofriendsList grow and shrink
 * together, so code that removes a row must take it out of both. A row gets its invite or delete
 * button when it is made, so the mode has to be set before that.
 */
#include "social/show_friend_screen.h"

#include <algorithm>

#include "platform/alerts.h"
#include "profile/player_profile.h"
#include "profile/util.h"
#include "shell/bind_taps.h"
#include "social/add_friend_screen.h"
#include "social/chat_manager.h"
#include "social/friend_prefab_script.h"

namespace tarn {

void ShowFriendScreen::Start() {
  BindTaps(this, {{m_ClosedButton, &ShowFriendScreen::ClosedButtonOnTap},
                  {m_AddFriendButton, &ShowFriendScreen::AddFriendButtonOnTap},
                  {m_InviteAllFriendButton, &ShowFriendScreen::InviteAllFriendButtonOnTap}});
}

void ShowFriendScreen::OnEnable() {
  DisplayFriends();
}

void ShowFriendScreen::UpdateHeaderTextForInvite() {
  if (lbl_Header) lbl_Header->text = "Invite Friend";
  isInviteMode = true;
  if (m_InviteAllFriendButton) m_InviteAllFriendButton->gameObject()->SetActive(true);
}

void ShowFriendScreen::RefreshList() {
  // A refresh still waiting from a delete tap is dropped, since this one does its work.
  CancelInvoke("RefreshList");
  DisplayFriends();
}

void ShowFriendScreen::DisplayFriends() {
  const std::vector<std::string>& friends = PlayerProfile::FriendsList();
  for (const std::string& id : friends) {
    if (std::find(friendsList.begin(), friendsList.end(), id) == friendsList.end()) {
      GameObject* rowObject = table ? Instantiate(prfb_FriendPrefab, table->gameObject()) : nullptr;
      auto* row = rowObject ? rowObject->GetComponent<FriendPrefabScript>() : nullptr;
      // The id is not recorded when no row could be made, so the next call tries this friend
      // again.
      if (!row) continue;
      rowObject->SetName(id);
      rowObject->transform.localScale = {1, 1, 1};
      rowObject->transform.localPosition = {};
      row->InitRow(Util::getPlayerName(id), id, 0);
      if (row->m_SendInviteButton) row->m_SendInviteButton->gameObject()->SetActive(isInviteMode);
      if (row->m_DeleteButton) row->m_DeleteButton->gameObject()->SetActive(!isInviteMode);
      if (isInviteMode && row->m_SendInviteButton)
        row->m_SendInviteButton->AddOnClick(this, &ShowFriendScreen::SendInviteButtonOnTap);
      else if (!isInviteMode && row->m_DeleteButton)
        row->m_DeleteButton->AddOnClick(this, &ShowFriendScreen::DeleteButtonOnTap);
      friendsList.push_back(id);
      gofriendsList.emplace_back(rowObject);
    }
    if (table) table->Reposition();
  }
  if (lbl_NoFriend) lbl_NoFriend->gameObject()->SetActive(friends.empty());
  // Asked for last, so that the rows already exist when statuses arrive.
  if (ChatManager* chat = ChatManager::Instance.get())
    chat->GetFriendsStatus({this, &ShowFriendScreen::StatusUpdate});
}

void ShowFriendScreen::StatusUpdate(const std::string& user, int status, bool, const Json&) {
  for (const Ref<GameObject>& rowObject : gofriendsList) {
    if (!rowObject) continue;
    auto* row = rowObject->GetComponent<FriendPrefabScript>();
    if (row && row->sId == user) row->UpdateStatus(status);
  }
}

void ShowFriendScreen::PlayTap() {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
}

void ShowFriendScreen::ClosedButtonOnTap(GameObject*) {
  PlayTap();
  gameObject()->SetActive(false);
}

void ShowFriendScreen::AddFriendButtonOnTap(GameObject*) {
  PlayTap();
  if (addFriendScreen) addFriendScreen->gameObject()->SetActive(true);
}

void ShowFriendScreen::SendInvite(FriendPrefabScript& row) {
  if (ChatManager* chat = ChatManager::Instance.get()) chat->SendChatMessage(row.sId, NetRoomId);
  row.ShowInviteSent();
}

void ShowFriendScreen::SendInviteButtonOnTap(GameObject* go) {
  PlayTap();
  if (auto* row = go ? go->GetComponentInParent<FriendPrefabScript>() : nullptr) SendInvite(*row);
}

void ShowFriendScreen::InviteAllFriendButtonOnTap(GameObject*) {
  PlayTap();
  // The loop runs over a copy, so it stays valid even if the list changes while invites go out.
  for (const Ref<GameObject>& rowObject : std::vector<Ref<GameObject>>(gofriendsList))
    if (auto* row = rowObject ? rowObject->GetComponent<FriendPrefabScript>() : nullptr)
      SendInvite(*row);
}

void ShowFriendScreen::DeleteButtonOnTap(GameObject* go) {
  PlayTap();
  // The answer comes later, when the row or the panel may be gone. The callback therefore holds
  // Refs and tests them, self here and row in DeleteRow.
  const Ref<FriendPrefabScript> row = go ? go->GetComponentInParent<FriendPrefabScript>() : nullptr;
  const Ref<ShowFriendScreen> self = this;
  ShowAlert("Delete", "Do you want to delete this friend!", {"Yes", "Cancel"},
            [self, row](const std::string& answer) {
              if (answer == "Yes" && self) self->DeleteRow(row);
            });
  if (table) {
    table->SetEnabled(true);
    table->Reposition();
  }
  // Set when the question is asked, not when it is answered, so it runs 0.5 s after the tap
  // whatever the player chooses. A "Yes" before then refreshes through DeleteRow and cancels it.
  Invoke("RefreshList", kRefreshAfterDeleteSeconds, [this] { RefreshList(); });
}

void ShowFriendScreen::DeleteRow(const Ref<FriendPrefabScript>& row) {
  if (!row) return;
  const std::string id = row->sId;
  std::erase(friendsList, id);
  const Ref<GameObject> rowObject = row->gameObject();
  std::erase(gofriendsList, rowObject);
  // This must come before RefreshList: a friend still in the profile but no longer in friendsList
  // would be given a new row.
  PlayerProfile::DeleteFriend(id);
  // The row leaves the list at once, so the list closes up (and an empty one says so) even when
  // the panel closes before the row is destroyed.
  rowObject->SetActive(false);
  RefreshList();
  Invoke("DestroyRow", kRowGoneSeconds, [rowObject] {
    if (rowObject) Destroy(rowObject.get());
  });
}

}  // namespace tarn

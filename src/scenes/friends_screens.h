// The friends screens as scene content: the friends list panel and the add-by-id panel (for the
// online lobby and the waiting room), the pair of buttons that open them, and the row template.
#pragma once

#include "platform/engine.h"
#include "social/add_friend_screen.h"
#include "social/add_show_friend_manager_script.h"
#include "social/show_friend_screen.h"

namespace tarn::scenes {

// "FriendPrefab", the row of the friends list.
void RegisterFriendTemplates();

struct FriendScreens {
  GameObject* root = nullptr;                    // "FriendScreens"
  ShowFriendScreen* showFriendScreen = nullptr;  // on "m_ShowFriendScreen"
  AddFriendScreen* addFriendScreen = nullptr;    // on "m_AddFriendScreen"
};

// Both panels, hidden, under a "FriendScreens" object below parent; their draw layers start at
// depth (the add panel above the list).
FriendScreens BuildFriendScreens(GameObject* parent, int depth = 60);

// "addShowFriendManagerScript": the add-friend and show-friends buttons side by side at at.
AddShowFriendManagerScript* BuildFriendButtons(GameObject* parent, Vector3 at, int depth,
                                               const FriendScreens& screens);

}  // namespace tarn::scenes

// A scene holding the friends screens and the long-lived objects, on the game's own engine,
// store and UI toolkit.
#pragma once

#include <string>
#include <vector>

#include "profile/player_profile.h"
#include "profile/util.h"
#include "scenes/common.h"
#include "scenes/friends_screens.h"
#include "screen_fixture.h"
#include "shell/settings.h"
#include "social/chat_manager.h"
#include "social/friend_prefab_script.h"

namespace tarn::testing {

// Friends, last statuses and net players are static and outlive a test, so the constructor clears
// them and the destructor forgets the friends again. A test adds friends, calls StartAs and then
// works on screens, which is filled only when the scene is built.
class SocialTest : public ScreenTest {
 protected:
  static constexpr const char* kMe = "alice123456";

  SocialTest() {
    ForgetFriends();
    PlayerProfile::dicLastFriendsStatus.clear();
    Settings::dicNetPlayers.clear();
    RegisterScene("FriendsTest", [this] {
      scenes::AddStartupStep();
      screens = scenes::BuildFriendScreens(nullptr);
      scenes::BuildFriendButtons(nullptr, {0, -560, 0}, 5, screens);
    });
  }
  ~SocialTest() override { ForgetFriends(); }

  // The in-memory friends list lives as long as the process does.
  static void ForgetFriends() {
    // A copy, because DeleteFriend changes the list while the loop runs.
    const std::vector<std::string> friends = PlayerProfile::FriendsList();
    for (const std::string& id : friends) PlayerProfile::DeleteFriend(id);
    // Drops leftover alerts, so that a test finds only those its own taps raise.
    ui::UiSystem::Shared().CloseAllAlerts();
  }
  static void AddFriends(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) PlayerProfile::AddFriend(id);
    ui::UiSystem::Shared().CloseAllAlerts();
  }
  // The profile is set before the scene starts, so the scene's objects find it from their first
  // frame on.
  void StartAs(const std::string& me) {
    PlayerProfile::PlayerName(Util::getPlayerName(me));
    PlayerProfile::isProfileInit(true);
    PlayerProfile::PlayerUID(me);
    Start("FriendsTest");
    Frames(1);
  }
  ChatManager& Chat() { return *ChatManager::Instance; }
  void ShowList() { Tap("addShowFriendManagerScript/m_ShowFriendsButton"); }
  FriendPrefabScript* Row(const std::string& id) {
    return Get<FriendPrefabScript>("m_ShowFriendScreen/" + id);
  }
  // A missing row or dot gives a default Color, so the comparison decides instead of a null
  // access.
  Color Dot(const std::string& id) {
    FriendPrefabScript* row = Row(id);
    return row && row->m_Status ? row->m_Status->color : Color{};
  }
  static bool Showing(const GameObject* o) { return o && o->activeInHierarchy(); }

  scenes::FriendScreens screens;
};

inline constexpr Color kGrey = FriendPrefabScript::kOffline;
inline constexpr Color kGreen = FriendPrefabScript::kOnline;
inline constexpr Color kYellow = FriendPrefabScript::kPlaying;

}  // namespace tarn::testing

// The device player's identity and belongings, kept in LocalStorage: name, player id, avatar,
// coins, friends list and the privacy flag; plus the process-wide state that is not kept.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "identity/identity.h"

namespace tarn {

class PlayerProfile {
 public:
  PlayerProfile() = delete;

  static constexpr int kStartingCoins = 700;

  // Each setter stores at once. The first read of Coins, AvatarIndex or IsShowPrivacy stores the
  // default (700, 1, true); the others read "" or false while nothing is stored.
  static int Coins();
  static void Coins(int value);
  static std::string PlayerName();
  static void PlayerName(std::string_view value);
  static std::string PlayerUID();
  static void PlayerUID(std::string_view value);
  static int AvatarIndex();
  static void AvatarIndex(int value);
  static bool isProfileInit();
  static void isProfileInit(bool value);
  static bool IsShowPrivacy();
  static void IsShowPrivacy(bool value);

  // The avatar's sprite name: "UserIcon_" and the index, two digits at least (UserIcon_01).
  static std::string AvatarName();

  // Creates the profile: the name, the created flag, and the player id made of the stored name
  // and six random digits (100000 to 999998). Renaming later changes the name only.
  static void CreateProfile(std::string_view name);
  // What is wrong with the stored name (None without a profile): a name kept from before the
  // identity rule must be changed once.
  static identity::NameFault StoredNameFault();
  // What the player is told when the stored name must be changed; "" when it need not.
  static std::string RenameRequest();
  // Stores a new name; an id that breaks the rule is made again from it (coins, avatar and
  // friends stay).
  static void Rename(std::string_view name);
  // Makes an id that breaks the rule valid, keeping its digits, when the first name or the
  // stored one allows it; leaves it otherwise.
  static void RepairId();

  // The friends' player ids in the order they were added; reloaded from the store while empty.
  static const std::vector<std::string>& FriendsList();
  static bool IsFriend(std::string_view id);
  // Each answers the player with an alert. An id holding the list's separator is refused: it
  // would come back from the store as two friends.
  static void AddFriend(const std::string& fName);
  static void DeleteFriend(const std::string& fName);

  // Not stored: the board layout of the coming match (0, 1 or 2) and the latest friend status.
  static inline int iModeType = 0;
  static inline std::map<std::string, int> dicLastFriendsStatus;

 private:
  static std::vector<std::string> GetFriendsList();
  static void UpdateFriendList();
  static void ReloadIfEmpty();

  static inline std::vector<std::string> _FriendsList;
};

}  // namespace tarn

/*
 * Reads and writes the player's data through the one LocalStorage instance. Plain values go to the
 * store on every call with nothing cached here, while the friends list is also held in a static
 * vector, filled on demand and written back after a change. CreateProfile, Rename and RepairId
 * build on the plain accessors. They store the name before the id is made, because the id can be
 * derived from the stored name.
 */
#include "profile/player_profile.h"

#include <algorithm>
#include <cstdio>

#include "platform/alerts.h"
#include "platform/engine.h"
#include "profile/local_storage.h"
#include "profile/local_storage_keys.h"

namespace tarn {
namespace {

constexpr std::string_view kIsShowPrivacy = "IsShowPrivacy";

LocalStorage& Store() {
  return LocalStorage::Instance();
}

void Tell(const char* message, const char* button) {
  ShowAlert("", message, {button});
}

}  // namespace

int PlayerProfile::Coins() {
  // Asking for the key, not the value, keeps a spent-out balance apart from a new player: a stored
  // 0 is returned as 0 and is not topped up to 700.
  if (!Store().HasKey(LocalStorageKeys::COINS))
    Store().SetInt(LocalStorageKeys::COINS, kStartingCoins);
  return Store().GetInt(LocalStorageKeys::COINS);
}
void PlayerProfile::Coins(int value) {
  Store().SetInt(LocalStorageKeys::COINS, value);
}

std::string PlayerProfile::PlayerName() {
  return Store().GetStringOrDefault(LocalStorageKeys::PLAYER_NAME);
}
void PlayerProfile::PlayerName(std::string_view value) {
  Store().SetString(LocalStorageKeys::PLAYER_NAME, value);
}

std::string PlayerProfile::PlayerUID() {
  return Store().GetStringOrDefault(LocalStorageKeys::PLAYER_UID);
}
void PlayerProfile::PlayerUID(std::string_view value) {
  Store().SetString(LocalStorageKeys::PLAYER_UID, value);
}

int PlayerProfile::AvatarIndex() {
  if (!Store().HasKey(LocalStorageKeys::AVATAR_INDEX))
    Store().SetInt(LocalStorageKeys::AVATAR_INDEX, 1);
  return Store().GetInt(LocalStorageKeys::AVATAR_INDEX);
}
void PlayerProfile::AvatarIndex(int value) {
  Store().SetInt(LocalStorageKeys::AVATAR_INDEX, value);
}

bool PlayerProfile::isProfileInit() {
  return Store().GetBoolOrDefault(LocalStorageKeys::IS_PROFILE_INIT);
}
void PlayerProfile::isProfileInit(bool value) {
  Store().SetBool(LocalStorageKeys::IS_PROFILE_INIT, value);
}

bool PlayerProfile::IsShowPrivacy() {
  if (!Store().HasKey(kIsShowPrivacy)) Store().SetBool(kIsShowPrivacy, true);
  return Store().GetBool(kIsShowPrivacy);
}
void PlayerProfile::IsShowPrivacy(bool value) {
  Store().SetBool(kIsShowPrivacy, value);
}

std::string PlayerProfile::AvatarName() {
  const int index = AvatarIndex();
  return std::string("UserIcon_") + (index < 10 ? "0" : "") + std::to_string(index);
}

void PlayerProfile::CreateProfile(std::string_view name) {
  PlayerName(name);
  isProfileInit(true);
  // Needs the name stored above, since it is read back here to make the id.
  PlayerUID(identity::MakeId(PlayerName(), Random::Range(100000, 999999)));
}

identity::NameFault PlayerProfile::StoredNameFault() {
  return isProfileInit() ? identity::CheckName(PlayerName()) : identity::NameFault::None;
}

std::string PlayerProfile::RenameRequest() {
  const identity::NameFault fault = StoredNameFault();
  if (fault == identity::NameFault::None) return "";
  return "Please choose a new name. " + std::string(identity::Message(fault));
}

void PlayerProfile::Rename(std::string_view name) {
  PlayerName(name);
  RepairId();
}

// Splits the id into a name part and its last kIdDigits characters, then rebuilds it. With six
// digits, "Ann Lee123456" gives "Ann Lee" and 123456. An id too short to split is taken whole as
// the name and gets a random number.
void PlayerProfile::RepairId() {
  const std::string id = PlayerUID();
  if (!isProfileInit() || identity::IsValidId(id)) return;
  // Keep the digits (and the first name, blanks dropped) of an id made before the rule.
  int number = Random::Range(100000, 999999);
  std::string first = id;
  if (id.size() > identity::kIdDigits) {
    const std::string digits = id.substr(id.size() - identity::kIdDigits);
    first = id.substr(0, id.size() - identity::kIdDigits);
    // A leading zero would be lost in the conversion: "012345" would become 12345, one digit
    // short. Such an id keeps the random number instead.
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        digits[0] != '0')
      number = std::stoi(digits);
  }
  // The id's own name part is tried before the stored name, so the id changes as little as
  // possible. The first valid result is stored.
  for (const std::string& name : {first, PlayerName()}) {
    const std::string repaired = identity::MakeId(name, number);
    if (identity::IsValidId(repaired)) return PlayerUID(repaired);
  }
}

// The reference is to the shared list itself, so a later AddFriend or DeleteFriend changes what
// the caller sees and can invalidate its iterators.
const std::vector<std::string>& PlayerProfile::FriendsList() {
  ReloadIfEmpty();
  return _FriendsList;
}

bool PlayerProfile::IsFriend(std::string_view id) {
  const std::vector<std::string>& friends = FriendsList();
  return std::find(friends.begin(), friends.end(), id) != friends.end();
}

void PlayerProfile::AddFriend(const std::string& fName) {
  // Without this load, the first friend added in a run would be written as a one-entry list over
  // the friends already stored.
  ReloadIfEmpty();
  if (fName.find(Store().SEPARATOR()) != std::string::npos) {
    Tell("This player id cannot be added.", "Ok");
    return;
  }
  if (std::find(_FriendsList.begin(), _FriendsList.end(), fName) != _FriendsList.end()) {
    Tell("This player is already your friend.", "Ok");
    return;
  }
  _FriendsList.push_back(fName);
  UpdateFriendList();
  Tell("Add successful.", "OK");
}

void PlayerProfile::DeleteFriend(const std::string& fName) {
  std::fprintf(stderr, "DeleteFriend : %s\n", fName.c_str());
  ReloadIfEmpty();
  auto found = std::find(_FriendsList.begin(), _FriendsList.end(), fName);
  if (found != _FriendsList.end()) _FriendsList.erase(found);
  // UpdateFriendList never writes an empty list, so the key has to go. Otherwise the last friend
  // would stay stored and return at the next reload.
  if (_FriendsList.empty())
    Store().DeleteKey(LocalStorageKeys::PLAYER_FRIENDS_LIST);
  else
    UpdateFriendList();
  Tell("Deleted successful.", "OK");
}

std::vector<std::string> PlayerProfile::GetFriendsList() {
  if (!Store().HasKey(LocalStorageKeys::PLAYER_FRIENDS_LIST)) return {};
  return Store()
      .GetStringArray(LocalStorageKeys::PLAYER_FRIENDS_LIST)
      .value_or(std::vector<std::string>{});
}

void PlayerProfile::UpdateFriendList() {
  ReloadIfEmpty();
  if (_FriendsList.empty()) return;
  Store().SetStringArray(LocalStorageKeys::PLAYER_FRIENDS_LIST, _FriendsList);
}

void PlayerProfile::ReloadIfEmpty() {
  if (_FriendsList.empty()) _FriendsList = GetFriendsList();
}

}  // namespace tarn

// Store keys of the player profile, and the sound switches of the settings (the utilities, below
// the settings, read the effects switch too).
#pragma once

#include <string_view>

namespace tarn {

struct LocalStorageKeys {
  static constexpr std::string_view COINS = "Coins";
  static constexpr std::string_view PLAYER_NAME = "PlayerName";
  static constexpr std::string_view PLAYER_UID = "PlayerId";
  static constexpr std::string_view PLAYER_FRIENDS_LIST = "PlayerFriendsList";
  static constexpr std::string_view AVATAR_INDEX = "AvatarInder";
  static constexpr std::string_view IS_PROFILE_INIT = "IsProfileInit";
  static constexpr std::string_view IS_GAME_MUSIC = "IS_GAME_MUSIC";
  static constexpr std::string_view IS_GAME_SOUND_FX = "IS_GAME_SOUND_FX";
};

}  // namespace tarn

// The share links of online play: the waiting room's game id and the lobby's player id, each a
// message for a messaging app ending with this app's store page.
#pragma once

#include <string>
#include <string_view>

namespace tarn {

struct ShareLinks {
  // Percent-encoding of a query value: letters, digits and "-._~" stay, a space becomes "+".
  static std::string UrlEncode(std::string_view text);
  // "Hey! I am (name)", then the challenge with the game id.
  static std::string GameId(std::string_view playerName, std::string_view gameId);
  // "Hey! I am (name)", then the player id to add as a friend.
  static std::string PlayerId(std::string_view playerName, std::string_view playerId);
};

}  // namespace tarn

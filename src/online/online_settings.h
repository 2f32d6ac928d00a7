// Values online play is built with: the application version that decides who meets whom, the
// template of the networked player object, the room names, how long a connection outlives the app
// in the background, and the share links handed to a messaging app.
#pragma once

#include <string_view>

namespace tarn {

struct OnlineSettings {
  // Only clients of the same version meet.
  static constexpr std::string_view AppVersion = "1.4";
  // The networked player object: one per player in a room, and one for the computer.
  static constexpr std::string_view PlayerTemplate = "OnLinePlayer";
  // Rooms are named by a number drawn from [RoomNameMin, RoomNameEnd).
  static constexpr int RoomNameMin = 10000;
  static constexpr int RoomNameEnd = 99999;
  // Seconds in the background before the connection is dropped: a waiting room keeps its seat
  // long, a running match gives up on a device away for about a turn.
  static constexpr float WaitingRoomKeepAlive = 90;
  static constexpr float MatchKeepAlive = 15;
  // The messaging app's share endpoint: the message text follows, URL-encoded.
  static constexpr std::string_view ShareEndpoint = "sms:?body=";
};

}  // namespace tarn

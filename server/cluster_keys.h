// The names of the cluster's keys and channels in Redis (cluster_scripts.h says what each holds).
#pragma once

#include <string>
#include <string_view>

namespace tarn::server::keys {

// Rooms and users of a node live this long unless the node renews them (every third of it); a
// node that dies is found by its own key long before, so this only sweeps up after it.
inline constexpr int kEntryTtlMs = 30000;

inline constexpr std::string_view kStatusChannelPrefix = "tarn:status:";
inline constexpr std::string_view kChatChannelPrefix = "tarn:chan:";

inline std::string Node(const std::string& node) {
  return "tarn:node:" + node;
}
inline std::string NodeChannel(const std::string& node) {
  return "tarn:to:" + node;
}
inline std::string RoomPrefix(const std::string& version) {
  return "tarn:room:" + version + ":";
}
inline std::string Room(const std::string& version, const std::string& name) {
  return RoomPrefix(version) + name;
}
inline std::string Open(const std::string& version) {
  return "tarn:open:" + version;
}
inline std::string HeldPrefix(const std::string& version) {
  return "tarn:held:" + version + ":";
}
inline std::string User(const std::string& user) {
  return "tarn:user:" + user;
}
inline std::string StatusChannel(const std::string& user) {
  return std::string(kStatusChannelPrefix) + user;
}
inline std::string ChatChannel(const std::string& channel) {
  return std::string(kChatChannelPrefix) + channel;
}
inline std::string Claim(const std::string& key) {
  return "tarn:claim:" + key;
}

}  // namespace tarn::server::keys

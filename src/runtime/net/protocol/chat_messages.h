// Messages of the /chat path: user id claims, public channels, friends' statuses, private
// messages. The server stamps every sender; a client never names itself as one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/net/protocol/common_messages.h"
#include "runtime/net/protocol/limits.h"

namespace tarn::net::protocol {

// ---- client -> server

// The first message. The user id is claimed by the first secret it connects with; a later
// connect with another secret is refused (badSecret).
struct ChatHello {
  static constexpr std::string_view kType = "hello";
  std::string appId;
  std::string appVersion;
  std::string region;
  std::string userId;
  std::string secret;
  int revision = kProtocolRevision;
};

struct Subscribe {
  static constexpr std::string_view kType = "subscribe";
  std::vector<std::string> channels;
};

struct Unsubscribe {
  static constexpr std::string_view kType = "unsubscribe";
  std::vector<std::string> channels;
};

struct Publish {
  static constexpr std::string_view kType = "publish";
  std::string channel;
  Json message;
};

// Adds users to the sender's friends list; the server answers with the status of each one that
// is online now, and reports their changes from then on.
struct AddFriends {
  static constexpr std::string_view kType = "addFriends";
  std::vector<std::string> users;
};

struct SetStatus {
  static constexpr std::string_view kType = "setStatus";
  int status = 0;
  std::optional<Json> message;
};

struct PrivateSend {
  static constexpr std::string_view kType = "private";
  std::string to;
  Json message;
};

// ---- server -> client

struct ChatWelcome {
  static constexpr std::string_view kType = "welcome";
  std::string userId;
  int online = 0;
};

struct Subscribed {
  static constexpr std::string_view kType = "subscribed";
  std::vector<std::string> channels;
};

struct Unsubscribed {
  static constexpr std::string_view kType = "unsubscribed";
  std::vector<std::string> channels;
};

struct ChannelMessage {
  static constexpr std::string_view kType = "channelMessage";
  std::string channel;
  std::string sender;
  Json message;
};

struct StatusUpdate {
  static constexpr std::string_view kType = "status";
  std::string user;
  int status = 0;
  bool gotMessage = false;
  Json message;
};

// Delivered to the recipient and, as a copy, to the sender.
struct PrivateMessage {
  static constexpr std::string_view kType = "private";
  std::string sender;
  std::string to;
  Json message;
};

#define TARN_CHAT_MESSAGE(M)         \
  void to_json(Json& j, const M& m); \
  bool from_json(const Json& j, M& m, std::string& fault);
TARN_CHAT_MESSAGE(ChatHello)
TARN_CHAT_MESSAGE(Subscribe)
TARN_CHAT_MESSAGE(Unsubscribe)
TARN_CHAT_MESSAGE(Publish)
TARN_CHAT_MESSAGE(AddFriends)
TARN_CHAT_MESSAGE(SetStatus)
TARN_CHAT_MESSAGE(PrivateSend)
TARN_CHAT_MESSAGE(ChatWelcome)
TARN_CHAT_MESSAGE(Subscribed)
TARN_CHAT_MESSAGE(Unsubscribed)
TARN_CHAT_MESSAGE(ChannelMessage)
TARN_CHAT_MESSAGE(StatusUpdate)
TARN_CHAT_MESSAGE(PrivateMessage)
#undef TARN_CHAT_MESSAGE

// A user id is a player id (identity::IsValidId): a name of visible letters of one alphabet and
// six digits.
bool IsValidUserId(std::string_view id);
// A channel name: 1..kMaxChannelBytes of letters, digits, '_' and '-'.
bool IsValidChannel(std::string_view name);

}  // namespace tarn::net::protocol

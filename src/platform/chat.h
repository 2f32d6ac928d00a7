// The chat and presence service of the same provider: connect with region, application id,
// version and user id; public channels; friends and their statuses; private messages.
//
// Main thread only: events are delivered from inside Service(), called every frame. The server,
// not the client, stamps the sender of every private message and status update.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace tarn {

// The connection's state; the game tests for ConnectedToFrontEnd (7).
enum class ChatState {
  Uninitialized = 0,
  Connecting = 1,
  Authenticating = 3,
  ConnectedToFrontEnd = 7,
  Disconnecting = 8,
  Disconnected = 9,
};

// User statuses: 0 offline, 1 invisible (shown to others as offline), 2 online, 3 away,
// 4 do not disturb, 5 looking for a group, 6 playing.
namespace ChatUserStatus {
inline constexpr int Offline = 0;
inline constexpr int Invisible = 1;
inline constexpr int Online = 2;
inline constexpr int Away = 3;
inline constexpr int DoNotDisturb = 4;
inline constexpr int LookingForGroup = 5;
inline constexpr int Playing = 6;
}  // namespace ChatUserStatus

// Events; every default does nothing.
class ChatListener {
 public:
  virtual ~ChatListener() = default;
  // The client's own diagnostics: level 1 error, 2 warning, 3 information.
  virtual void OnDebugMessage(int /*level*/, std::string_view /*message*/) {}
  virtual void OnConnected() {}
  virtual void OnDisconnected() {}
  virtual void OnStateChanged(ChatState /*state*/) {}
  virtual void OnSubscribed(const std::vector<std::string>& /*channels*/) {}
  virtual void OnUnsubscribed(const std::vector<std::string>& /*channels*/) {}
  virtual void OnChannelMessages(std::string_view /*channel*/,
                                 const std::vector<std::string>& /*senders*/,
                                 const std::vector<Json>& /*messages*/) {}
  // Also delivered to the sender, as a copy of what it sent. channelName is "sender:recipient".
  virtual void OnPrivateMessage(std::string_view /*sender*/, const Json& /*message*/,
                                std::string_view /*channelName*/) {}
  virtual void OnStatusUpdate(std::string_view /*user*/, int /*status*/, bool /*gotMessage*/,
                              const Json& /*message*/) {}
};

class ChatClient {
 public:
  virtual ~ChatClient() = default;

  virtual void SetRegion(std::string_view region) = 0;
  // The user id is claimed on its first connect with a secret this client keeps in the settings
  // store; a connect under an id claimed by another device is refused (then OnDisconnected).
  virtual bool Connect(std::string_view appId, std::string_view appVersion,
                       std::string_view userId) = 0;
  virtual void Service() = 0;
  virtual void Disconnect() = 0;

  virtual ChatState State() const = 0;
  virtual bool CanChat() const = 0;  // State() == ConnectedToFrontEnd
  virtual const std::string& UserId() const = 0;

  // Each returns false (and sends nothing) when not connected.
  virtual bool Subscribe(const std::vector<std::string>& channels) = 0;
  virtual bool Unsubscribe(const std::vector<std::string>& channels) = 0;
  virtual bool Publish(std::string_view channel, const Json& message) = 0;
  virtual bool AddFriends(const std::vector<std::string>& users) = 0;
  virtual bool SetOnlineStatus(int status) = 0;
  virtual bool SetOnlineStatus(int status, const Json& message) = 0;
  virtual bool SendPrivateMessage(std::string_view target, const Json& message) = 0;
};

// A new client that reports to listener (which must outlive it).
std::unique_ptr<ChatClient> CreateChatClient(ChatListener& listener);

}  // namespace tarn

// The chat and presence client: the /chat path over a WsClient. The user id is proven with a
// secret made once per device and kept in the settings store.
#pragma once

#include <functional>
#include <string>

#include "platform/chat.h"
#include "platform/storage.h"
#include "runtime/net/ws_client.h"

namespace tarn::net {

// The settings-store key of this device's chat secret.
inline constexpr const char* kChatSecretKey = "__ChatSecret";

class ChatClientImpl final : public ChatClient {
 public:
  ChatClientImpl(ChatListener& listener, std::string serverUrl, KeyValueStore& store,
                 std::function<void()> waker = {});

  // The server of the next Connect.
  void SetServerUrl(std::string serverUrl) { serverUrl_ = std::move(serverUrl); }
  void SetRegion(std::string_view region) override { region_ = std::string(region); }
  bool Connect(std::string_view appId, std::string_view appVersion,
               std::string_view userId) override;
  void Service() override;
  void Disconnect() override;

  ChatState State() const override { return state_; }
  bool CanChat() const override { return state_ == ChatState::ConnectedToFrontEnd; }
  // The id connected with: the one given to Connect, or the same name with other digits when
  // that one was taken.
  const std::string& UserId() const override { return userId_; }

  bool Subscribe(const std::vector<std::string>& channels) override;
  bool Unsubscribe(const std::vector<std::string>& channels) override;
  bool Publish(std::string_view channel, const Json& message) override;
  bool AddFriends(const std::vector<std::string>& users) override;
  bool SetOnlineStatus(int status) override;
  bool SetOnlineStatus(int status, const Json& message) override;
  bool SendPrivateMessage(std::string_view target, const Json& message) override;

 private:
  template <class Message>
  bool SendIfConnected(const Message& message);
  void SetState(ChatState state);
  void Handle(const std::string& frame);
  std::string Secret();
  void Renumber();

  // Tries with other digits when the id is taken, before the connection counts as failed.
  static constexpr int kMostRenumbers = 3;

  ChatListener& listener_;
  std::string serverUrl_;
  KeyValueStore& store_;
  WsClient socket_;
  ChatState state_ = ChatState::Uninitialized;
  uint64_t generation_ = 0;
  std::string region_;
  std::string appId_;
  std::string appVersion_;
  std::string userId_;
  std::string byeCode_;
  int renumbered_ = 0;
};

// 32 bytes from the operating system's random source as 64 hex digits; empty on failure.
std::string RandomSecret();

}  // namespace tarn::net

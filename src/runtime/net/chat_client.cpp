/*
 * Runs the chat connection as a state machine that advances when Service() polls the socket.
 * Connect opens the socket, the Opened event sends a hello with the user id and the secret, and a
 * ChatWelcome moves the state to ConnectedToFrontEnd. Server frames go through Handle, which turns
 * them into listener calls; requests go out through SendIfConnected, which refuses them in other
 * states. A Bye code is kept until the Closed event, which either retries under another number or
 * reports the end.
 */
#include "runtime/net/chat_client.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <random>

#include "identity/identity.h"

#include "runtime/net/log.h"
#include "runtime/net/protocol/codec.h"

namespace tarn::net {

std::string RandomSecret() {
  // getentropy: the system's random source on Linux and in the browser alike.
  std::array<unsigned char, 32> bytes{};
  // getentropy fills the whole buffer or fails, and takes up to 256 bytes a call, so 32 need no
  // loop.
  if (getentropy(bytes.data(), bytes.size()) != 0) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    // High digit first: the byte 0xa7 becomes "a7". The bytes are unsigned, so the shift gives an
    // index from 0 to 15.
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

ChatClientImpl::ChatClientImpl(ChatListener& listener, std::string serverUrl, KeyValueStore& store,
                               std::function<void()> waker)
    : listener_(listener),
      serverUrl_(std::move(serverUrl)),
      store_(store),
      socket_(std::move(waker)) {}

std::string ChatClientImpl::Secret() {
  std::string secret = store_.GetString(kChatSecretKey);
  // A stored text shorter than the protocol's minimum counts as no secret and is replaced.
  if (secret.size() >= protocol::kMinSecretBytes) return secret;
  secret = RandomSecret();
  // When the random source fails nothing is stored, so a later call tries again. A new secret is
  // flushed at once, since later connects must prove the id with the same one.
  if (!secret.empty()) {
    store_.SetString(kChatSecretKey, secret);
    store_.Flush();
  }
  return secret;
}

void ChatClientImpl::SetState(ChatState state) {
  // The listener hears of changes, not repeats. state_ is set before the call, so State() already
  // gives the new value inside it.
  if (state_ == state) return;
  state_ = state;
  listener_.OnStateChanged(state);
}

bool ChatClientImpl::Connect(std::string_view appId, std::string_view appVersion,
                             std::string_view userId) {
  // Tested before anything is touched, so a refused id leaves a running connection as it was.
  if (!protocol::IsValidUserId(userId)) {
    listener_.OnDebugMessage(1, "chat: the user id is not allowed");
    return false;
  }
  // A Service() loop still working through the old connection's events sees the new number and
  // stops.
  ++generation_;
  appId_ = std::string(appId);
  appVersion_ = std::string(appVersion);
  userId_ = std::string(userId);
  // A code left from the last connection would be given as the reason for this one's end, or start
  // a renumbering.
  byeCode_.clear();
  renumbered_ = 0;
  SetState(ChatState::Connecting);
  socket_.Connect(serverUrl_, "/chat");
  return true;
}

void ChatClientImpl::Disconnect() {
  // In these states there is nothing left to close. Otherwise OnDisconnected is not called from
  // here: it comes when Service() handles the Closed event.
  if (state_ == ChatState::Uninitialized || state_ == ChatState::Disconnected ||
      state_ == ChatState::Disconnecting)
    return;
  ++generation_;
  SetState(ChatState::Disconnecting);
  socket_.Close("disconnected by the client");
}

void ChatClientImpl::Service() {
  std::vector<WsEvent> events;
  socket_.Poll(events);
  // A listener may call Connect or Disconnect from a callback, and both raise generation_. If it
  // disconnects in OnConnected, a Subscribed frame from the same poll is dropped.
  const uint64_t generation = generation_;
  for (const WsEvent& event : events) {
    if (generation != generation_) break;
    switch (event.kind) {
      case WsEvent::Kind::Opened: {
        // Handle accepts a ChatWelcome in this state alone, so it is set before the hello goes
        // out.
        SetState(ChatState::Authenticating);
        const std::string secret = Secret();
        if (secret.empty()) {
          listener_.OnDebugMessage(1, "chat: no random source for the user secret");
          Disconnect();
          break;
        }
        socket_.Send(protocol::Encode(protocol::ChatHello{appId_, appVersion_, region_, userId_,
                                                          secret, protocol::kProtocolRevision}));
        break;
      }
      case WsEvent::Kind::Message:
        Handle(event.text);
        break;
      case WsEvent::Kind::Closed: {
        // With a limit of 3, the first three BadSecret closes each start another try and the
        // fourth is reported. A retry leaves state_ alone and skips OnDisconnected, so the game
        // sees one long connect.
        if (byeCode_ == protocol::CodeName(protocol::ErrorCode::BadSecret) &&
            renumbered_ < kMostRenumbers) {
          Renumber();
          break;
        }
        // The server's own code, when it sent one, is preferred to the socket's text.
        const std::string reason = byeCode_.empty() ? event.text : byeCode_;
        listener_.OnDebugMessage(3, "chat: disconnected: " + reason);
        SetState(ChatState::Disconnected);
        listener_.OnDisconnected();
        break;
      }
    }
  }
}

// Another device owns this id (or one that looks like it): the same name with other digits is
// almost surely free, and the player keeps chatting without being asked.
void ChatClientImpl::Renumber() {
  ++renumbered_;
  std::random_device source;
  const std::string taken = userId_;
  // Both ends are included, so the number has six digits. UserId() gives the new id from here on.
  userId_ = identity::WithNumber(userId_, std::uniform_int_distribution(100000, 999998)(source));
  // Otherwise an ordinary failure of the next connection would look like BadSecret again.
  byeCode_.clear();
  listener_.OnDebugMessage(3, "chat: " + taken + " is taken, trying " + userId_);
  socket_.Connect(serverUrl_, "/chat");
}

void ChatClientImpl::Handle(const std::string& frame) {
  auto decoded = protocol::Decode<protocol::ChatEvent>(frame);
  if (!decoded.message) {
    listener_.OnDebugMessage(2, "chat: ignored a bad frame from the server: " + decoded.detail);
    return;
  }
  std::visit(
      [this](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, protocol::ChatWelcome>) {
          // Ignores a welcome that comes too late, such as one after Disconnect() was called.
          if (state_ != ChatState::Authenticating) return;
          // Set first, so that CanChat() holds inside OnConnected and the listener can subscribe
          // there.
          SetState(ChatState::ConnectedToFrontEnd);
          listener_.OnConnected();
        } else if constexpr (std::is_same_v<M, protocol::Subscribed>) {
          listener_.OnSubscribed(m.channels);
        } else if constexpr (std::is_same_v<M, protocol::Unsubscribed>) {
          listener_.OnUnsubscribed(m.channels);
        } else if constexpr (std::is_same_v<M, protocol::ChannelMessage>) {
          // The listener takes lists, and a frame carries one message, so both lists have one
          // entry.
          listener_.OnChannelMessages(m.channel, {m.sender}, {m.message});
        } else if constexpr (std::is_same_v<M, protocol::StatusUpdate>) {
          listener_.OnStatusUpdate(m.user, m.status, m.gotMessage, m.message);
        } else if constexpr (std::is_same_v<M, protocol::PrivateMessage>) {
          // For a message from "a1" to "b2" the last argument is "a1:b2".
          listener_.OnPrivateMessage(m.sender, m.message, m.sender + ":" + m.to);
        } else if constexpr (std::is_same_v<M, protocol::Error>) {
          listener_.OnDebugMessage(
              2, "chat: server refused a request: " + std::string(protocol::CodeName(m.code)) +
                     " (" + m.detail + ")");
        } else if constexpr (std::is_same_v<M, protocol::Bye>) {
          // Kept for the Closed event, which decides between a retry and a report.
          byeCode_ = std::string(protocol::CodeName(m.code));
        }
      },
      *decoded.message);
}

template <class Message>
bool ChatClientImpl::SendIfConnected(const Message& message) {
  // True means that the request was handed to the socket. A refusal by the server arrives later as
  // an Error event.
  if (!CanChat()) return false;
  socket_.Send(protocol::Encode(message));
  return true;
}

bool ChatClientImpl::Subscribe(const std::vector<std::string>& channels) {
  return SendIfConnected(protocol::Subscribe{channels});
}

bool ChatClientImpl::Unsubscribe(const std::vector<std::string>& channels) {
  return SendIfConnected(protocol::Unsubscribe{channels});
}

bool ChatClientImpl::Publish(std::string_view channel, const Json& message) {
  return SendIfConnected(protocol::Publish{std::string(channel), message});
}

bool ChatClientImpl::AddFriends(const std::vector<std::string>& users) {
  // An id stored before the rule can never be online, and would make the server refuse the
  // whole list.
  std::vector<std::string> valid;
  std::copy_if(users.begin(), users.end(), std::back_inserter(valid),
               [](const std::string& user) { return protocol::IsValidUserId(user); });
  if (valid.size() != users.size())
    listener_.OnDebugMessage(3, "chat: friends with ids that break the rule are left out");
  return SendIfConnected(protocol::AddFriends{std::move(valid)});
}

bool ChatClientImpl::SetOnlineStatus(int status) {
  // nullopt marks a status set without a message.
  return SendIfConnected(protocol::SetStatus{status, std::nullopt});
}

bool ChatClientImpl::SetOnlineStatus(int status, const Json& message) {
  return SendIfConnected(protocol::SetStatus{status, message});
}

bool ChatClientImpl::SendPrivateMessage(std::string_view target, const Json& message) {
  // A bad id and a missing connection both give false.
  if (!protocol::IsValidUserId(target)) return false;
  return SendIfConnected(protocol::PrivateSend{std::string(target), message});
}

}  // namespace tarn::net

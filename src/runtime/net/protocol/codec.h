// Frames to messages and back. Decoding never throws: a bad frame becomes an error code with a
// short detail, ready to be sent back as an "error" message.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/net/protocol/chat_messages.h"
#include "runtime/net/protocol/game_messages.h"

namespace tarn::net::protocol {

using GameRequest = std::variant<GameHello, JoinLobby, SetProps, JoinRandom, CreateRoom, JoinRoom,
                                 LeaveRoom, SetRoom, SetHost, Instantiate, Rpc, Ping>;
using GameEvent = std::variant<GameWelcome, LobbyJoined, Joined, JoinFailed, LeftRoom,
                               PlayerEntered, PlayerLeft, HostChanged, PropsChanged, RoomChanged,
                               ObjectCreated, RpcCall, Redirect, Pong, Error, Bye>;
using ChatRequest = std::variant<ChatHello, Subscribe, Unsubscribe, Publish, AddFriends, SetStatus,
                                 PrivateSend, Ping>;
using ChatEvent = std::variant<ChatWelcome, Subscribed, Unsubscribed, ChannelMessage, StatusUpdate,
                               PrivateMessage, Pong, Error, Bye>;

template <class Variant>
struct Decoded {
  std::optional<Variant> message;
  ErrorCode error = ErrorCode::Invalid;  // set when message is empty
  std::string detail;
};

// Decodes one text frame into one of the messages of the variant (instantiated for the four
// above). The frame must be a JSON object with a string "t" naming one of them.
template <class Variant>
Decoded<Variant> Decode(std::string_view frame);
// The same through the JSON parser alone, passing by the relayed call's scanner: the reference
// that scanner is held to.
template <class Variant>
Decoded<Variant> DecodeJson(std::string_view frame);

// Encodes a message as compact JSON text; strings that are not valid UTF-8 are repaired, never
// thrown on.
template <class Message>
std::string Encode(const Message& message) {
  const Json j = message;
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A relayed call is the server's hot path: its text is written directly, byte for byte what the
// generic encoder writes, without building a JSON object around the arguments.
std::string Encode(const RpcCall& call);

template <class... M>
std::string Encode(const std::variant<M...>& message) {
  return std::visit([](const auto& m) { return Encode(m); }, message);
}

}  // namespace tarn::net::protocol

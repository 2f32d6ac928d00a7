// Messages of the /game path: lobby, rooms of two, players, networked objects, remote calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/net/protocol/common_messages.h"
#include "runtime/net/protocol/limits.h"

namespace tarn::net::protocol {

// Player properties: an object of at most kMaxProps keys; values are strings, 32-bit integers or
// booleans. Remote-call arguments: a list of at most kMaxArgs scalars (null, bool, number, short
// string). Both are checked on every read.
bool ReadProps(Reader& r, const char* key, Json& out);
// A whole number that fits 32 bits, as properties and call arguments carry them.
bool IsInt32(const Json& value);
bool ReadArgs(Reader& r, const char* key, Json& out);

struct PlayerInfo {
  int actor = 0;
  Json props = Json::object();
};

struct ObjectInfo {
  int view = 0;
  int owner = 0;
  std::string templateName;
};

struct RoomState {
  std::string name;
  bool visible = true;
  bool open = true;
  int maxPlayers = kMaxRoomPlayers;
};

void to_json(Json& j, const PlayerInfo& p);
void to_json(Json& j, const ObjectInfo& o);
void to_json(Json& j, const RoomState& s);

// ---- client -> server

// The first message of a connection. Only clients of equal appVersion ever share a room.
struct GameHello {
  static constexpr std::string_view kType = "hello";
  std::string appVersion;
  int revision = kProtocolRevision;
};

struct JoinLobby {
  static constexpr std::string_view kType = "joinLobby";
};

// Replaces the local player's properties; in a room the others are told.
struct SetProps {
  static constexpr std::string_view kType = "setProps";
  Json props = Json::object();
};

struct JoinRandom {
  static constexpr std::string_view kType = "joinRandom";
};

struct CreateRoom {
  static constexpr std::string_view kType = "createRoom";
  std::string name;
  bool visible = true;
  bool open = true;
  int maxPlayers = kMaxRoomPlayers;
};

struct JoinRoom {
  static constexpr std::string_view kType = "joinRoom";
  std::string name;
};

struct LeaveRoom {
  static constexpr std::string_view kType = "leaveRoom";
};

// Host only: changes what join-random and join-by-name may find.
struct SetRoom {
  static constexpr std::string_view kType = "setRoom";
  std::optional<bool> visible;
  std::optional<bool> open;
};

// Host only: hands the host role to another player of the room (or keeps it).
struct SetHost {
  static constexpr std::string_view kType = "setHost";
  int actor = 0;
};

// Creates a networked object owned by the sender; view must be in the sender's id range.
struct Instantiate {
  static constexpr std::string_view kType = "instantiate";
  int view = 0;
  std::string templateName;
};

// A remote call on a view, relayed to every other player of the room.
struct Rpc {
  static constexpr std::string_view kType = "rpc";
  int view = 0;
  std::string method;
  Json args = Json::array();
};

// ---- server -> client

struct GameWelcome {
  static constexpr std::string_view kType = "welcome";
  int online = 0;
};

struct LobbyJoined {
  static constexpr std::string_view kType = "lobbyJoined";
  int online = 0;
};

// Entered a room (created is true when this join made it), with its players and the networked
// objects that exist already, in creation order.
struct Joined {
  static constexpr std::string_view kType = "joined";
  RoomState room;
  bool created = false;
  int actor = 0;
  int host = 0;
  std::vector<PlayerInfo> players;
  std::vector<ObjectInfo> objects;
};

enum class JoinOp { Invalid, Random, Room, Create };
NLOHMANN_JSON_SERIALIZE_ENUM(JoinOp, {
                                         {JoinOp::Invalid, nullptr},
                                         {JoinOp::Random, "random"},
                                         {JoinOp::Room, "room"},
                                         {JoinOp::Create, "create"},
                                     })

struct JoinFailed {
  static constexpr std::string_view kType = "joinFailed";
  JoinOp op = JoinOp::Invalid;
  ErrorCode code = ErrorCode::Invalid;
};

struct LeftRoom {
  static constexpr std::string_view kType = "leftRoom";
};

struct PlayerEntered {
  static constexpr std::string_view kType = "playerEntered";
  PlayerInfo player;
};

// The leaver's objects are gone with it; host is the host from now on.
struct PlayerLeft {
  static constexpr std::string_view kType = "playerLeft";
  int actor = 0;
  int host = 0;
};

struct HostChanged {
  static constexpr std::string_view kType = "hostChanged";
  int actor = 0;
};

struct PropsChanged {
  static constexpr std::string_view kType = "propsChanged";
  int actor = 0;
  Json props = Json::object();
};

struct RoomChanged {
  static constexpr std::string_view kType = "roomChanged";
  bool visible = true;
  bool open = true;
};

struct ObjectCreated {
  static constexpr std::string_view kType = "objectCreated";
  ObjectInfo object;
};

// A relayed remote call; sender is stamped by the server.
struct RpcCall {
  static constexpr std::string_view kType = "rpc";
  int view = 0;
  std::string method;
  int sender = 0;
  Json args = Json::array();
};

// The room asked for lives on another server of the cluster: connect to url and ask for the room
// of that name there (revision 2 on). url is "ws://host:port", as that server's node-url says.
struct Redirect {
  static constexpr std::string_view kType = "redirect";
  std::string url;
  std::string name;
};

// A server of the cluster's address as a redirect may name it: "ws://" and a host, nothing that
// needs escaping.
bool IsNodeUrl(std::string_view url);

#define TARN_GAME_MESSAGE(M)         \
  void to_json(Json& j, const M& m); \
  bool from_json(const Json& j, M& m, std::string& fault);
TARN_GAME_MESSAGE(GameHello)
TARN_GAME_MESSAGE(JoinLobby)
TARN_GAME_MESSAGE(SetProps)
TARN_GAME_MESSAGE(JoinRandom)
TARN_GAME_MESSAGE(CreateRoom)
TARN_GAME_MESSAGE(JoinRoom)
TARN_GAME_MESSAGE(LeaveRoom)
TARN_GAME_MESSAGE(SetRoom)
TARN_GAME_MESSAGE(SetHost)
TARN_GAME_MESSAGE(Instantiate)
TARN_GAME_MESSAGE(Rpc)
TARN_GAME_MESSAGE(GameWelcome)
TARN_GAME_MESSAGE(LobbyJoined)
TARN_GAME_MESSAGE(Joined)
TARN_GAME_MESSAGE(JoinFailed)
TARN_GAME_MESSAGE(LeftRoom)
TARN_GAME_MESSAGE(PlayerEntered)
TARN_GAME_MESSAGE(PlayerLeft)
TARN_GAME_MESSAGE(HostChanged)
TARN_GAME_MESSAGE(PropsChanged)
TARN_GAME_MESSAGE(RoomChanged)
TARN_GAME_MESSAGE(ObjectCreated)
TARN_GAME_MESSAGE(RpcCall)
TARN_GAME_MESSAGE(Redirect)
#undef TARN_GAME_MESSAGE

}  // namespace tarn::net::protocol

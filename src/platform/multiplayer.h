// The room-based real-time multiplayer service: connect with an application version (only equal
// versions meet), lobby, per-player properties, rooms of at most two (join random, create, join
// by name; visibility and openness; a host), networked objects created from a template name,
// remote calls by name to Others or All (reliable and ordered per sender), notifications, and a
// background keep-alive time.
//
// Everything here runs on the main thread. The client's socket lives on an I/O thread; events
// and received calls are handed over inside Service(), which the engine calls once per frame.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/json.h"

namespace tarn {

// Others: every other player of the room. All: them and the sender, whose own copy runs at once
// (inside the call that sends it).
enum class NetTarget { Others, All };

enum class NetState {
  Disconnected,
  Connecting,         // TCP and WebSocket handshake, then the hello
  ConnectedToServer,  // the hello was accepted; not in the lobby
  JoiningLobby,
  InLobby,
  Joining,  // a join or create is on its way
  InRoom,
  Disconnecting,
};
// "Disconnected", "Connecting", "ConnectedToServer", ...: for diagnostic labels.
const char* NetStateName(NetState state);

struct RoomOptions {
  bool isVisible = true;  // join random may find it; a hidden room is joined by name only
  bool isOpen = true;     // anyone may join it at all
  int maxPlayers = 2;     // 1 or 2
};

struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 2;
  bool isVisible = true;
  bool isOpen = true;
};

struct NetPlayer {
  int actorNumber = 0;  // assigned by the server, unique within the room
  Json properties = Json::object();
  bool isLocal = false;
  bool isHost = false;
};

struct NetObjectInfo {
  int viewId = 0;
  int ownerActor = 0;  // the player who created it
  std::string templateName;
};

// A received remote call. The sender is the server's word, never the other device's.
struct NetCall {
  int viewId = 0;
  std::string method;
  int senderActor = 0;
  Json args = Json::array();

  // Typed argument reads that fail (return false) on a missing or mistyped argument: the
  // arguments come from another device and are checked before use.
  bool Int(std::size_t index, int& out) const;
  bool String(std::size_t index, std::string& out) const;
  bool Bool(std::size_t index, bool& out) const;
};

// Notifications; every default does nothing. Failure codes are the protocol's ("notFound",
// "full", "closed", "nameTaken", "badName", "noMatch", "inRoom"; docs/protocol.md).
class MultiplayerListener {
 public:
  virtual ~MultiplayerListener() = default;
  virtual void OnConnectedToServer() {}
  // The connection could not be made (nothing was connected yet).
  virtual void OnConnectFailed(std::string_view /*reason*/) {}
  virtual void OnJoinedLobby() {}
  // A room this client asked to create exists; OnJoinedRoom follows.
  virtual void OnCreatedRoom() {}
  virtual void OnJoinedRoom() {}
  virtual void OnCreateRoomFailed(std::string_view /*code*/, std::string_view /*message*/) {}
  virtual void OnJoinRoomFailed(std::string_view /*code*/, std::string_view /*message*/) {}
  virtual void OnJoinRandomFailed(std::string_view /*code*/, std::string_view /*message*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEntered(const NetPlayer& /*player*/) {}
  // The leaver's networked objects are removed at the end of this frame.
  virtual void OnPlayerLeft(const NetPlayer& /*player*/) {}
  virtual void OnHostChanged(const NetPlayer& /*newHost*/) {}
  // Another player's networked object exists (on joining: each one already in the room).
  virtual void OnObjectCreated(const NetObjectInfo& /*object*/) {}
  // The connection ended: lost, dropped after the background time, refused by the server or
  // closed by Disconnect().
  virtual void OnDisconnected(std::string_view /*reason*/) {}
};

using NetCallHandler = std::function<void(const NetCall&)>;

class Multiplayer {
 public:
  virtual ~Multiplayer() = default;

  // Connecting: OnConnectedToServer (and with automatic lobby entry on, OnJoinedLobby) follow.
  virtual void Connect(std::string_view appVersion) = 0;
  virtual void Disconnect() = 0;
  // Delivers every event that arrived since the last call; the engine calls it once per frame.
  virtual void Service() = 0;
  // How long the connection survives while the app is in the background (default 60 s).
  virtual void SetBackgroundTimeout(float seconds) = 0;
  virtual void OnApplicationPause(bool paused) = 0;

  virtual NetState State() const = 0;
  virtual bool IsConnected() const = 0;  // the hello was accepted and the socket is up
  virtual bool InLobby() const = 0;
  virtual bool InRoom() const = 0;
  virtual int Ping() const = 0;           // last round trip in milliseconds, 0 before the first
  virtual int PlayersOnline() const = 0;  // as the server last said

  // On by default: the lobby is entered as soon as the connection is up.
  virtual void SetAutoJoinLobby(bool join) = 0;
  virtual void JoinLobby() = 0;
  // Replaces the local player's properties (strings, 32-bit integers, booleans).
  virtual void SetLocalPlayerProperties(const Json& properties) = 0;
  virtual const Json& LocalPlayerProperties() const = 0;

  virtual void JoinRandomRoom() = 0;
  virtual void CreateRoom(std::string_view name, const RoomOptions& options) = 0;
  virtual void JoinRoom(std::string_view name) = 0;
  virtual void LeaveRoom() = 0;

  virtual std::optional<RoomInfo> CurrentRoom() const = 0;
  // Host only (others are refused by the server).
  virtual void SetRoomVisible(bool visible) = 0;
  virtual void SetRoomOpen(bool open) = 0;
  virtual void SetHost(int actorNumber) = 0;

  virtual int LocalActor() const = 0;  // 0 outside a room
  virtual int HostActor() const = 0;
  virtual bool IsHost() const = 0;
  virtual std::vector<NetPlayer> Players() const = 0;  // in join order
  virtual std::optional<NetPlayer> Player(int actorNumber) const = 0;

  // Networked objects. Instantiate registers a new object owned by the local player and tells
  // the others; it returns the view id (0 when not in a room).
  virtual int Instantiate(std::string_view templateName) = 0;
  virtual std::vector<NetObjectInfo> Objects() const = 0;
  // Calls method on the view's copies. False when not in a room or the view is unknown.
  virtual bool Call(int viewId, std::string_view method, NetTarget target, Json args) = 0;
  // Where received calls for a view go: one handler per view, registered by owner. An empty
  // handler clears the view's handler only if owner registered it.
  virtual void SetCallHandler(int viewId, const void* owner, NetCallHandler handler) = 0;

  // Listeners are not owned; remove one before it is destroyed.
  virtual void AddListener(MultiplayerListener* listener) = 0;
  virtual void RemoveListener(MultiplayerListener* listener) = 0;
};

// The process's client, made on first use (the runtime sets the server's address first).
Multiplayer& MultiplayerService();
void InstallMultiplayer(Multiplayer* client);

// ---------------------------------------------------------------------------------------------
// The engine side: networked objects as scene objects.

// The networked-object component: one per networked object, on its root. A side of the board
// keeps the view of the player object bound to it (`_NetView`).
class NetView final : public Component {
 public:
  int viewId() const { return viewId_; }
  int ownerActor() const { return ownerActor_; }
  const std::string& templateName() const { return templateName_; }
  // The object belongs to this device.
  bool IsMine() const;
  // The creator's player properties (empty once the creator has left).
  Json OwnerProperties() const;

  // A remote call by name on this object's copies.
  bool RPC(std::string_view method, NetTarget target, Json args = Json::array()) const;
  // Received calls of that name go to handler (one per name; a later one replaces it). A call
  // with no handler is dropped with a debug line.
  void OnRpc(std::string method, Callback<const NetCall&> handler);

  void OnDestroy() override;

 private:
  friend class NetViewAccess;
  void Dispatch(const NetCall& call);

  int viewId_ = 0;
  int ownerActor_ = 0;
  std::string templateName_;
  std::vector<std::pair<std::string, Callback<const NetCall&>>> handlers_;
};

// Told when the object it sits on was created as a networked object (own, remote or late
// joiner's copy), after its NetView is set up. Components implement it alongside Component.
class NetInstantiateReceiver {
 public:
  virtual ~NetInstantiateReceiver() = default;
  virtual void OnNetInstantiate(NetView& view) = 0;
};

// Creates a networked object from a registered template, owned by this device, under parent;
// every other device in the room creates its copy at its scene root. nullptr when not in a room
// or the template is unknown.
GameObject* NetInstantiate(std::string_view templateName, GameObject* parent = nullptr);

// Another device's networked object is built here only from a template allowed by this, and
// only the first one of that template from that player; anything else it names is ignored.
void AllowRemoteTemplate(std::string_view templateName);

}  // namespace tarn

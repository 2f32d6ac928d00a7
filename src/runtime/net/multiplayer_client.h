// The multiplayer service client: the wire protocol of the /game path over a WsClient, with the
// room, players and objects mirrored on the main thread. A room on another server of a cluster
// is followed there (the server's redirect) without the game seeing anything but the join.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/multiplayer.h"
#include "runtime/net/listeners.h"
#include "runtime/net/protocol/game_messages.h"
#include "runtime/net/ws_client.h"

namespace tarn::net {

class MultiplayerClient final : public Multiplayer {
 public:
  // serverUrl: "ws://host:port". waker is called from the I/O thread when events arrive.
  explicit MultiplayerClient(std::string serverUrl, std::function<void()> waker = {});
  ~MultiplayerClient() override;

  void SetServerUrl(std::string serverUrl) { serverUrl_ = std::move(serverUrl); }
  // Asked for the address at every Connect (instead of the one given).
  void SetServerUrlSource(std::function<std::string()> source) { urlSource_ = std::move(source); }
  // Drops the connection unannounced and joins the I/O thread for good (see WsClient::Stop).
  void Stop() { socket_.Stop(); }

  void Connect(std::string_view appVersion) override;
  void Disconnect() override;
  void Service() override;
  void SetBackgroundTimeout(float seconds) override;
  // Multiplies every background time the game sets: tests shorten the real ones this way.
  void SetBackgroundScale(double scale) { backgroundScale_ = scale; }
  void OnApplicationPause(bool paused) override;

  NetState State() const override { return state_; }
  bool IsConnected() const override;
  bool InLobby() const override { return state_ == NetState::InLobby; }
  bool InRoom() const override { return state_ == NetState::InRoom; }
  int Ping() const override { return pingMs_; }
  int PlayersOnline() const override { return playersOnline_; }

  void SetAutoJoinLobby(bool join) override { autoJoinLobby_ = join; }
  void JoinLobby() override;
  void SetLocalPlayerProperties(const Json& properties) override;
  const Json& LocalPlayerProperties() const override { return localProperties_; }

  void JoinRandomRoom() override;
  void CreateRoom(std::string_view name, const RoomOptions& options) override;
  void JoinRoom(std::string_view name) override;
  void LeaveRoom() override;

  std::optional<RoomInfo> CurrentRoom() const override;
  void SetRoomVisible(bool visible) override;
  void SetRoomOpen(bool open) override;
  void SetHost(int actorNumber) override;

  int LocalActor() const override { return InRoom() ? actor_ : 0; }
  int HostActor() const override { return InRoom() ? host_ : 0; }
  bool IsHost() const override { return InRoom() && host_ == actor_; }
  std::vector<NetPlayer> Players() const override;
  std::optional<NetPlayer> Player(int actorNumber) const override;

  int Instantiate(std::string_view templateName) override;
  std::vector<NetObjectInfo> Objects() const override { return objects_; }
  bool Call(int viewId, std::string_view method, NetTarget target, Json args) override;
  void SetCallHandler(int viewId, const void* owner, NetCallHandler handler) override;

  void AddListener(MultiplayerListener* listener) override { listeners_.Add(listener); }
  void RemoveListener(MultiplayerListener* listener) override { listeners_.Remove(listener); }

 private:
  struct Room {
    std::string name;
    bool visible = true;
    bool open = true;
    int maxPlayers = 2;
    std::vector<NetPlayer> players;  // isLocal/isHost filled on the way out
  };

  template <class Message>
  void Send(const Message& message);
  void Handle(const std::string& frame);
  void OnClosed(const WsEvent& event);
  void ClearRoom();
  void StartJoin(protocol::JoinOp op);
  void TellJoinFailed(protocol::JoinOp op, protocol::ErrorCode code);
  NetPlayer Decorate(NetPlayer player) const;
  void KeepAlive();

  template <class M>
  void On(const M& message);

  std::string serverUrl_;
  std::function<std::string()> urlSource_;
  WsClient socket_;
  ListenerList<MultiplayerListener> listeners_;
  NetState state_ = NetState::Disconnected;
  uint64_t generation_ = 0;  // bumped on every Connect and Disconnect: stops a stale batch
  std::string appVersion_;
  std::string byeCode_;
  bool lobby_ = false;    // the lobby was entered on this connection
  bool greeted_ = false;  // the server has welcomed this connection: requests may go
  protocol::JoinOp joinOp_ = protocol::JoinOp::Invalid;  // the join being made
  // The server of the room is another one: the join goes on there, on a new connection.
  struct Redirect {
    std::string name;
    int hops = 0;
  };
  std::optional<Redirect> redirect_;
  bool autoJoinLobby_ = true;
  std::chrono::milliseconds backgroundTimeout_{60000};
  double backgroundScale_ = 1;
  Json localProperties_ = Json::object();
  int pingMs_ = 0;
  int playersOnline_ = 0;
  int64_t pingSequence_ = 0;
  std::map<int64_t, std::chrono::steady_clock::time_point> pingsSent_;
  std::chrono::steady_clock::time_point lastPing_{};

  std::optional<Room> room_;
  int actor_ = 0;
  int host_ = 0;
  int nextView_ = 1;
  std::vector<NetObjectInfo> objects_;
  std::map<int, std::pair<const void*, NetCallHandler>> handlers_;
};

}  // namespace tarn::net

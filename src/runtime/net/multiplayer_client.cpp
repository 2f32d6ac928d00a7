/*
 * Keeps this device's picture of the game server: the connection state, the room with its players
 * and objects, and the call handlers by view id. Service() polls the socket, and Handle passes a
 * decoded frame to the On() of its type, which updates the fields before telling listeners.
 * Requests test the state and go out through Send. A join may be redirected to another server,
 * which the game does not see. Listeners may call back into the client, so generation_ tells
 * whether the connection is still the one being reported.
 */
#include "runtime/net/multiplayer_client.h"

#include <algorithm>
#include <type_traits>

#include "runtime/net/log.h"
#include "runtime/net/protocol/codec.h"

namespace tarn::net {

using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr auto kPingInterval = std::chrono::seconds(2);
// Redirects followed for one join: a cluster sends a client on once; more is a loop.
constexpr int kMaxRedirects = 2;

// isLocal and isHost are left to Decorate, since the host can change while the player stays.
NetPlayer ToPlayer(const protocol::PlayerInfo& info) {
  NetPlayer player;
  player.actorNumber = info.actor;
  player.properties = info.props;
  return player;
}

NetObjectInfo ToObject(const protocol::ObjectInfo& info) {
  return NetObjectInfo{info.view, info.owner, info.templateName};
}

}  // namespace

MultiplayerClient::MultiplayerClient(std::string serverUrl, std::function<void()> waker)
    : serverUrl_(std::move(serverUrl)), socket_(std::move(waker)) {}

MultiplayerClient::~MultiplayerClient() = default;

// Until the welcome only the hello goes: the socket may be open before the main thread knows.
template <class Message>
void MultiplayerClient::Send(const Message& message) {
  // Other messages sent too early are dropped, not queued, so On(GameWelcome) sends the local
  // properties itself.
  if (!greeted_ && !std::is_same_v<Message, protocol::GameHello>) return;
  socket_.Send(protocol::Encode(message));
}

bool MultiplayerClient::IsConnected() const {
  // Also true while a redirected join waits for the new server's welcome, so KeepAlive tests
  // greeted_ as well.
  return state_ != NetState::Disconnected && state_ != NetState::Connecting &&
         state_ != NetState::Disconnecting;
}

void MultiplayerClient::Connect(std::string_view appVersion) {
  // A connection that is still closing may be replaced at once.
  if (state_ != NetState::Disconnected && state_ != NetState::Disconnecting) {
    Log("connect ignored: already " + std::string(NetStateName(state_)));
    return;
  }
  // Ends a Service() loop that still holds events of the previous connection.
  ++generation_;
  ClearRoom();
  appVersion_ = std::string(appVersion);
  byeCode_.clear();
  lobby_ = false;
  greeted_ = false;
  redirect_.reset();
  pingsSent_.clear();
  state_ = NetState::Connecting;
  if (urlSource_) serverUrl_ = urlSource_();
  socket_.Connect(serverUrl_, "/game");
}

void MultiplayerClient::Disconnect() {
  if (state_ == NetState::Disconnected || state_ == NetState::Disconnecting) return;
  ++generation_;
  // The room is gone as soon as this returns, while OnDisconnected waits for the Closed event.
  ClearRoom();
  redirect_.reset();
  state_ = NetState::Disconnecting;
  socket_.Close("disconnected by the client");
}

void MultiplayerClient::SetBackgroundTimeout(float seconds) {
  // With a scale of 2, a timeout of 1.5 seconds becomes 3000 ms. Negative results become 0.
  backgroundTimeout_ =
      std::chrono::milliseconds(int64_t(std::max(0.0, seconds * backgroundScale_) * 1000));
}

void MultiplayerClient::OnApplicationPause(bool paused) {
  if (paused)
    socket_.DropAfter(backgroundTimeout_, "in the background longer than the keep-alive time");
  else
    socket_.CancelDrop();
}

void MultiplayerClient::Service() {
  std::vector<WsEvent> events;
  socket_.Poll(events);
  const uint64_t generation = generation_;
  for (const WsEvent& event : events) {
    // A listener that disconnected or reconnected ends what was left of this connection.
    if (generation != generation_) break;
    switch (event.kind) {
      case WsEvent::Kind::Opened:
        Send(protocol::GameHello{appVersion_, protocol::kProtocolRevision});
        break;
      case WsEvent::Kind::Message:
        Handle(event.text);
        break;
      case WsEvent::Kind::Closed:
        OnClosed(event);
        break;
    }
  }
  KeepAlive();
}

void MultiplayerClient::KeepAlive() {
  if (!IsConnected() || !greeted_) return;
  const auto now = SteadyClock::now();
  if (now - lastPing_ < kPingInterval) return;
  lastPing_ = now;
  // The send time is kept under the ping's number for On(Pong) to look up. Eight entries at most
  // stay, so a silent server cannot make the map grow.
  pingsSent_[++pingSequence_] = now;
  while (pingsSent_.size() > 8) pingsSent_.erase(pingsSent_.begin());
  Send(protocol::Ping{pingSequence_});
}

void MultiplayerClient::OnClosed(const WsEvent& event) {
  // Both answers are read before the fields behind them are reset below.
  const bool asked = state_ == NetState::Disconnecting;
  const bool redirected = redirect_.has_value();
  ClearRoom();
  lobby_ = false;
  greeted_ = false;
  redirect_.reset();
  // Set before the listeners are told, so that one of them can call Connect from its callback.
  state_ = NetState::Disconnected;
  // The room's server could not be reached: to the game that is a lost connection.
  if (!event.opened && !asked && !redirected) {
    Log("connect failed: " + event.text);
    listeners_.Tell([&](MultiplayerListener& l) { l.OnConnectFailed(event.text); });
    return;
  }
  // Also reached for a socket that never opened, when the game had asked to disconnect or was
  // being redirected.
  const std::string reason = byeCode_.empty() ? event.text : byeCode_;
  Log("disconnected: " + reason);
  listeners_.Tell([&](MultiplayerListener& l) { l.OnDisconnected(reason); });
}

// Leaves state_ and lobby_ to the caller and tells no listener. Clearing room_ is what makes late
// events of the old room fall away, as their On() tests it first.
void MultiplayerClient::ClearRoom() {
  room_.reset();
  actor_ = 0;
  host_ = 0;
  nextView_ = 1;
  objects_.clear();
  handlers_.clear();
}

NetPlayer MultiplayerClient::Decorate(NetPlayer player) const {
  // Worked out on a copy at each request, so a change of host_ needs no pass over the stored
  // players.
  player.isLocal = player.actorNumber == actor_;
  player.isHost = player.actorNumber == host_;
  return player;
}

// ---- events

template <>
void MultiplayerClient::On(const protocol::GameWelcome& m) {
  if (redirect_ && state_ == NetState::Joining && !greeted_) {
    // On the room's server: the same player, lobby and join, unseen by the game.
    greeted_ = true;
    // The properties go before the join, so the server has them when the player enters. redirect_
    // stays set until the join is answered, which keeps the count of hops.
    playersOnline_ = m.online;
    lastPing_ = {};
    if (!localProperties_.empty()) Send(protocol::SetProps{localProperties_});
    if (lobby_) Send(protocol::JoinLobby{});
    Send(protocol::JoinRoom{redirect_->name});
    return;
  }
  // A welcome that comes after Disconnect() is ignored.
  if (state_ != NetState::Connecting) return;
  greeted_ = true;
  state_ = NetState::ConnectedToServer;
  playersOnline_ = m.online;
  // Clears the time of the last ping, so that KeepAlive need not wait out the interval on a new
  // connection.
  lastPing_ = {};
  if (!localProperties_.empty()) Send(protocol::SetProps{localProperties_});
  const uint64_t generation = generation_;
  listeners_.Tell([&](MultiplayerListener& l) {
    // Once a listener has disconnected or reconnected, the remaining ones are not told of a
    // connection that is gone.
    if (generation == generation_) l.OnConnectedToServer();
  });
  // Skipped if a listener has already asked for something itself: JoinRandomRoom in the callback
  // makes the state Joining.
  if (generation == generation_ && autoJoinLobby_ && state_ == NetState::ConnectedToServer)
    JoinLobby();
}

template <>
void MultiplayerClient::On(const protocol::LobbyJoined& m) {
  playersOnline_ = m.online;
  // Noted even when the state stays as it is: after a redirect the lobby is rejoined during
  // Joining, and the game hears nothing of it.
  lobby_ = true;
  if (state_ != NetState::JoiningLobby) return;
  state_ = NetState::InLobby;
  listeners_.Tell([](MultiplayerListener& l) { l.OnJoinedLobby(); });
}

template <>
void MultiplayerClient::On(const protocol::Joined& m) {
  // Drops an answer to a join that is no longer wanted, for instance after Disconnect().
  if (state_ != NetState::Joining) return;
  redirect_.reset();
  room_ = Room{m.room.name, m.room.visible, m.room.open, m.room.maxPlayers, {}};
  for (const auto& p : m.players) room_->players.push_back(ToPlayer(p));
  actor_ = m.actor;
  host_ = m.host;
  nextView_ = 1;
  objects_.clear();
  for (const auto& o : m.objects) objects_.push_back(ToObject(o));
  // Only these were in the room before: objects a listener makes on joining are its own.
  const auto existing = objects_;
  // Set before the callbacks, so that a listener can create objects or make calls from
  // OnJoinedRoom.
  state_ = NetState::InRoom;
  const uint64_t generation = generation_;
  // LeaveRoom does not raise generation_, so InRoom() is asked too. A listener that leaves in
  // OnJoinedRoom thus stops the object callbacks that would follow.
  const auto stillHere = [&] { return generation == generation_ && InRoom(); };
  if (m.created)
    listeners_.Tell([&](MultiplayerListener& l) {
      if (stillHere()) l.OnCreatedRoom();
    });
  listeners_.Tell([&](MultiplayerListener& l) {
    if (stillHere()) l.OnJoinedRoom();
  });
  for (const NetObjectInfo& object : existing)
    listeners_.Tell([&](MultiplayerListener& l) {
      if (stillHere()) l.OnObjectCreated(object);
    });
}

template <>
void MultiplayerClient::On(const protocol::JoinFailed& m) {
  if (state_ != NetState::Joining) return;
  // Goes back to where a join can start before the listeners are told, so that one can call
  // CreateRoom when the random join fails.
  state_ = lobby_ ? NetState::InLobby : NetState::ConnectedToServer;
  // A redirected join asked for a room by name for the game's own request.
  const bool redirected = redirect_.has_value();
  redirect_.reset();
  // Join-random's room filled or went on the way there: to the game, no open room.
  const bool random = redirected && joinOp_ == protocol::JoinOp::Random;
  // A random join sent on to a room that has filled fails as a join by name, and is told through
  // OnJoinRandomFailed with NoMatch. A redirected join by name keeps the server's code.
  TellJoinFailed(redirected ? joinOp_ : m.op, random ? protocol::ErrorCode::NoMatch : m.code);
}

void MultiplayerClient::TellJoinFailed(protocol::JoinOp op, protocol::ErrorCode failure) {
  const std::string code(protocol::CodeName(failure));
  const std::string text(protocol::CodeText(failure));
  listeners_.Tell([&](MultiplayerListener& l) {
    switch (op) {
      case protocol::JoinOp::Random:
        return l.OnJoinRandomFailed(code, text);
      case protocol::JoinOp::Room:
        return l.OnJoinRoomFailed(code, text);
      case protocol::JoinOp::Create:
        return l.OnCreateRoomFailed(code, text);
      case protocol::JoinOp::Invalid:
        // No callback fits an invalid operation, so the listeners hear nothing.
        return;
    }
  });
}

template <>
void MultiplayerClient::On(const protocol::Redirect& m) {
  if (state_ != NetState::Joining) return;
  // The first redirect counts 1 and the second 2; a third would be 3, over the limit, and ends the
  // join as failed. A create request does not follow even the first.
  const int hops = redirect_ ? redirect_->hops + 1 : 1;
  if (hops > kMaxRedirects || joinOp_ == protocol::JoinOp::Create) {
    Log("redirect to " + m.url + " not followed");
    state_ = lobby_ ? NetState::InLobby : NetState::ConnectedToServer;
    redirect_.reset();
    return TellJoinFailed(joinOp_, joinOp_ == protocol::JoinOp::Random
                                       ? protocol::ErrorCode::NoMatch
                                       : protocol::ErrorCode::NotFound);
  }
  Log("room " + m.name + " is on " + m.url + ": following");
  // Together with the Joining state, this lets On(GameWelcome) know the next welcome as part of
  // the join.
  redirect_ = Redirect{m.name, hops};
  // Holds back Send and KeepAlive until the new server has greeted.
  greeted_ = false;
  byeCode_.clear();
  pingsSent_.clear();
  // generation_ and serverUrl_ stay as they are: to the game this is the same connection, and the
  // redirect's address is not kept for later connects.
  socket_.Connect(m.url, "/game");
}

template <>
void MultiplayerClient::On(const protocol::LeftRoom&) {
  if (room_) return;  // a leave of an earlier room, already forgotten locally
  // LeaveRoom has already reset the room and the state, so just the callback remains.
  listeners_.Tell([](MultiplayerListener& l) { l.OnLeftRoom(); });
}

template <>
void MultiplayerClient::On(const protocol::PlayerEntered& m) {
  if (!room_) return;
  room_->players.push_back(ToPlayer(m.player));
  // A copy, because a listener that leaves the room destroys the stored list.
  const NetPlayer player = Decorate(room_->players.back());
  listeners_.Tell([&](MultiplayerListener& l) { l.OnPlayerEntered(player); });
}

template <>
void MultiplayerClient::On(const protocol::PlayerLeft& m) {
  if (!room_) return;
  auto& players = room_->players;
  auto it = std::find_if(players.begin(), players.end(),
                         [&](const NetPlayer& p) { return p.actorNumber == m.actor; });
  if (it == players.end()) return;
  // Taken before host_ is updated, so isHost still tells the listeners that the leaver was the
  // host.
  const NetPlayer leaver = Decorate(*it);
  players.erase(it);
  // Handlers are found through the owner's objects, so they must go before the objects do.
  for (const NetObjectInfo& o : objects_)
    if (o.ownerActor == m.actor) handlers_.erase(o.viewId);
  std::erase_if(objects_, [&](const NetObjectInfo& o) { return o.ownerActor == m.actor; });
  // Changes the host without OnHostChanged, which is told from the HostChanged event.
  host_ = m.host;
  listeners_.Tell([&](MultiplayerListener& l) { l.OnPlayerLeft(leaver); });
}

template <>
void MultiplayerClient::On(const protocol::HostChanged& m) {
  if (!room_) return;
  host_ = m.actor;
  // An actor who is not in the list still becomes host_, but no listener is told.
  if (auto player = Player(m.actor))
    listeners_.Tell([&](MultiplayerListener& l) { l.OnHostChanged(*player); });
}

template <>
void MultiplayerClient::On(const protocol::PropsChanged& m) {
  if (!room_) return;
  // Replaces the whole set of properties. There is no callback: the game reads the new values
  // through Player() or Players().
  for (NetPlayer& p : room_->players)
    if (p.actorNumber == m.actor) p.properties = m.props;
}

template <>
void MultiplayerClient::On(const protocol::RoomChanged& m) {
  if (!room_) return;
  room_->visible = m.visible;
  room_->open = m.open;
}

template <>
void MultiplayerClient::On(const protocol::ObjectCreated& m) {
  if (!room_) return;
  // A copy, as a listener may change objects_ while it is being told.
  const NetObjectInfo object = ToObject(m.object);
  objects_.push_back(object);
  listeners_.Tell([&](MultiplayerListener& l) { l.OnObjectCreated(object); });
}

template <>
void MultiplayerClient::On(const protocol::RpcCall& m) {
  if (!room_) return;
  auto it = handlers_.find(m.view);
  if (it == handlers_.end()) {
    Log("call " + m.method + " for view " + std::to_string(m.view) + " has no receiver");
    return;
  }
  const NetCallHandler handler = it->second.second;  // the handler may clear itself
  handler(NetCall{m.view, m.method, m.sender, m.args});
}

template <>
void MultiplayerClient::On(const protocol::Pong& m) {
  playersOnline_ = m.online;
  auto it = pingsSent_.find(m.n);
  // The number is unknown when its entry was dropped for age or cleared by a reconnect, and then
  // the last measured time stands.
  if (it == pingsSent_.end()) return;
  const auto rtt = SteadyClock::now() - it->second;
  pingMs_ = int(std::chrono::duration_cast<std::chrono::milliseconds>(rtt).count());
  // Older pings go with the answered one: with 5, 6 and 7 waiting, an answer to 6 removes 5 and 6
  // and leaves 7.
  pingsSent_.erase(pingsSent_.begin(), std::next(it));
}

template <>
void MultiplayerClient::On(const protocol::Error& m) {
  // The state is left alone, as failed joins have their own event.
  Log("server refused a request: " + std::string(protocol::CodeName(m.code)) + " (" + m.detail +
      ")");
}

template <>
void MultiplayerClient::On(const protocol::Bye& m) {
  // Kept for OnClosed, which prefers it to the socket's text.
  byeCode_ = std::string(protocol::CodeName(m.code));
}

// Every event type has its On() above.
void MultiplayerClient::Handle(const std::string& frame) {
  auto decoded = protocol::Decode<protocol::GameEvent>(frame);
  if (!decoded.message) {
    // The frame is dropped and the connection goes on.
    Log("ignored a bad frame from the server: " + decoded.detail);
    return;
  }
  std::visit([this](const auto& message) { On(message); }, *decoded.message);
}

// ---- requests

void MultiplayerClient::JoinLobby() {
  if (state_ != NetState::ConnectedToServer && state_ != NetState::InLobby) return;
  state_ = NetState::JoiningLobby;
  Send(protocol::JoinLobby{});
}

void MultiplayerClient::SetLocalPlayerProperties(const Json& properties) {
  if (!properties.is_object()) return;
  // Kept while offline too, for the welcome to send. During a redirect Send drops the message
  // below, and the new server's welcome makes up for it.
  localProperties_ = properties;
  if (IsConnected()) Send(protocol::SetProps{localProperties_});
  // The local player's entry changes at once, without waiting for the server.
  if (room_)
    for (NetPlayer& p : room_->players)
      if (p.actorNumber == actor_) p.properties = localProperties_;
}

void MultiplayerClient::StartJoin(protocol::JoinOp op) {
  // While Joining, further joins and JoinLobby return early, so one join runs at a time. joinOp_
  // remembers what the game asked for when a redirect turns it into a join by name.
  state_ = NetState::Joining;
  joinOp_ = op;
}

void MultiplayerClient::JoinRandomRoom() {
  if (state_ != NetState::ConnectedToServer && state_ != NetState::InLobby) return;
  StartJoin(protocol::JoinOp::Random);
  Send(protocol::JoinRandom{});
}

void MultiplayerClient::CreateRoom(std::string_view name, const RoomOptions& options) {
  if (state_ != NetState::ConnectedToServer && state_ != NetState::InLobby) return;
  StartJoin(protocol::JoinOp::Create);
  // A limit of 0 or less becomes 1, and one above the protocol's maximum becomes that maximum.
  Send(protocol::CreateRoom{std::string(name), options.isVisible, options.isOpen,
                            std::clamp(options.maxPlayers, 1, protocol::kMaxRoomPlayers)});
}

void MultiplayerClient::JoinRoom(std::string_view name) {
  if (state_ != NetState::ConnectedToServer && state_ != NetState::InLobby) return;
  StartJoin(protocol::JoinOp::Room);
  Send(protocol::JoinRoom{std::string(name)});
}

void MultiplayerClient::LeaveRoom() {
  if (!InRoom()) return;
  // The room is forgotten before the server answers, so a new join can start right away;
  // OnLeftRoom waits for the server's LeftRoom event.
  ClearRoom();
  state_ = lobby_ ? NetState::InLobby : NetState::ConnectedToServer;
  Send(protocol::LeaveRoom{});
}

std::optional<RoomInfo> MultiplayerClient::CurrentRoom() const {
  if (!InRoom()) return std::nullopt;
  return RoomInfo{room_->name, int(room_->players.size()), room_->maxPlayers, room_->visible,
                  room_->open};
}

void MultiplayerClient::SetRoomVisible(bool visible) {
  // room_ is used without a test below, so IsHost() must not hold outside a room.
  if (!IsHost()) return;
  room_->visible = visible;
  // nullopt stands for the setting that this request does not change; SetRoomOpen does the
  // reverse.
  Send(protocol::SetRoom{visible, std::nullopt});
}

void MultiplayerClient::SetRoomOpen(bool open) {
  if (!IsHost()) return;
  room_->open = open;
  Send(protocol::SetRoom{std::nullopt, open});
}

void MultiplayerClient::SetHost(int actorNumber) {
  if (!InRoom()) return;
  // host_ is not touched here and changes when the HostChanged event arrives.
  Send(protocol::SetHost{actorNumber});
}

std::vector<NetPlayer> MultiplayerClient::Players() const {
  std::vector<NetPlayer> players;
  if (!InRoom()) return players;
  for (const NetPlayer& p : room_->players) players.push_back(Decorate(p));
  return players;
}

std::optional<NetPlayer> MultiplayerClient::Player(int actorNumber) const {
  if (!InRoom()) return std::nullopt;
  for (const NetPlayer& p : room_->players)
    if (p.actorNumber == actorNumber) return Decorate(p);
  return std::nullopt;
}

int MultiplayerClient::Instantiate(std::string_view templateName) {
  // nextView_ starts at 1, so an actor gets up to kViewsPerActor - 1 ids in one stay, and ids of
  // destroyed objects are not given out again.
  if (!InRoom() || nextView_ >= protocol::kViewsPerActor || templateName.empty() ||
      templateName.size() > protocol::kMaxTemplateBytes)
    return 0;
  // If kViewsPerActor were 1000, actor 3's second object would get 3002. Staying below the limit
  // keeps the ranges of two actors apart, and starting at 1 keeps 0 free to mean failure.
  const int view = actor_ * protocol::kViewsPerActor + nextView_++;
  // Listed at once, so Call accepts the new view before the server has answered.
  objects_.push_back(NetObjectInfo{view, actor_, std::string(templateName)});
  Send(protocol::Instantiate{view, std::string(templateName)});
  return view;
}

bool MultiplayerClient::Call(int viewId, std::string_view method, NetTarget target, Json args) {
  if (!InRoom() || !args.is_array()) return false;
  const bool known = std::any_of(objects_.begin(), objects_.end(),
                                 [&](const NetObjectInfo& o) { return o.viewId == viewId; });
  if (!known) return false;
  // args is copied here because the local call below still needs it.
  Send(protocol::Rpc{viewId, std::string(method), args});
  // The local receiver runs before Call returns. The handler is copied first, as it may replace or
  // remove itself while running.
  if (target == NetTarget::All) {
    auto it = handlers_.find(viewId);
    if (it != handlers_.end()) {
      const NetCallHandler handler = it->second.second;
      handler(NetCall{viewId, std::string(method), actor_, std::move(args)});
    }
  }
  return true;
}

void MultiplayerClient::SetCallHandler(int viewId, const void* owner, NetCallHandler handler) {
  auto it = handlers_.find(viewId);
  if (!handler) {
    // Removal needs the owner that set the handler: a view destroyed late cannot take away one
    // that a newer view has set under the same id.
    if (it != handlers_.end() && it->second.first == owner) handlers_.erase(it);
    return;
  }
  // Setting, unlike removing, replaces a handler whoever owns it.
  handlers_[viewId] = {owner, std::move(handler)};
}

}  // namespace tarn::net

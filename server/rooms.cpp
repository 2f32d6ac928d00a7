/*
 * Holds the rooms of this server and carries events between their members. Create, Join and
 * JoinRandom end in Enter, which seats a player and fills in the Seat that the later calls use to
 * find the room. The directory's mutex_ guards rooms_ and open_, and each room's own mutex guards
 * its members, objects and referee. Calls that change who is in a room or whether it can be joined
 * take both, the directory's first; the others take the room's alone. Frames are queued under the
 * room's lock, so members get its events in one order.
 */
#include "rooms.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "metrics.h"
#include "referee.h"

namespace tarn::server {

namespace protocol = net::protocol;
using protocol::ErrorCode;

// One player's stay in a room. Actor numbers are not reused within a room, so a number never
// passes to a later player.
struct Member {
  int actor = 0;
  std::shared_ptr<Peer> peer;
  protocol::Json props;
};

class Room {
 public:
  Room(std::string appVersion, const protocol::CreateRoom& request, int players, uint64_t order)
      : version(std::move(appVersion)),
        name(request.name),
        visible(request.visible),
        open(request.open),
        maxPlayers(players),
        sequence(order),
        since(std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count()) {}

  // The pointer leads into the members vector: it holds only under the room's mutex and until a
  // member is added or removed.
  Member* Find(int actor) {
    auto it = std::find_if(members.begin(), members.end(),
                           [actor](const Member& m) { return m.actor == actor; });
    return it == members.end() ? nullptr : &*it;
  }

  // The caller holds the room's mutex. The frame is encoded once and shared by the recipients.
  void SendAll(const Frame& frame) const {
    for (const Member& m : members) m.peer->Send(frame);
  }
  void SendOthers(int actor, const Frame& frame) const {
    for (const Member& m : members)
      if (m.actor != actor) m.peer->Send(frame);
  }

  const std::string version;
  const std::string name;
  std::mutex mutex;
  bool visible;
  bool open;
  const int maxPlayers;
  const uint64_t sequence;
  const int64_t since;  // wall clock, milliseconds: the cluster's open list is oldest first
  bool listed = false;  // join-random may enter it, as last told to the watcher
  int nextActor = 1;
  // Zero means nobody yet, as actors count from 1.
  int host = 0;
  bool gone = false;            // removed from the directory; a late request finds no seat here
  std::vector<Member> members;  // in join order
  std::vector<protocol::ObjectInfo> objects;  // in creation order
  Referee referee;
};

namespace {

// A missing or non-string id becomes an empty string, which the referee takes as naming nobody.
// The caller holds the room's mutex.
std::vector<Referee::Player> MatchPlayers(const Room& room) {
  std::vector<Referee::Player> players;
  for (const Member& m : room.members) {
    const auto id = m.props.find("id");
    players.push_back(
        {m.actor, id != m.props.end() && id->is_string() ? id->get<std::string>() : std::string()});
  }
  return players;
}

}  // namespace

// The separator keeps pairs apart: version "1.2" with name "34" and version "1.23" with name "4"
// would otherwise both give "1.234". A valid name is a number, so it holds no newline itself.
std::string RoomDirectory::Key(const std::string& version, const std::string& name) {
  return version + '\n' + name;
}

bool RoomDirectory::ValidName(std::string_view name) const {
  int value = 0;
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(name.data(), end, value);
  // Empty or overflowing text sets ec, and "12a" stops before its end. "007" passes here as 7 and
  // fails below, since 7 prints as "7"; so one number has one name.
  if (ec != std::errc() || ptr != end || value < nameMin_ || value > nameMax_) return false;
  return name == std::to_string(value);  // no sign, no leading zeros
}

std::size_t RoomDirectory::Count() const {
  std::lock_guard lock(mutex_);
  return rooms_.size();
}

// A snapshot: the room may open or close once the lock is released, so Create looks again under
// its own lock.
bool RoomDirectory::Has(const std::string& version, const std::string& name) const {
  std::lock_guard lock(mutex_);
  return rooms_.contains(Key(version, name));
}

std::vector<RoomDirectory::Entry> RoomDirectory::Entries() const {
  std::lock_guard lock(mutex_);
  std::vector<Entry> entries;
  entries.reserve(rooms_.size());
  // listed is read without the room's mutex; that works because Index writes it with mutex_ held.
  for (const auto& [key, room] : rooms_)
    entries.push_back(Entry{room->version, room->name, room->listed, room->since});
  return entries;
}

// Members get no frames and the watcher is not told. A Seat may still hold its room, so the
// members are removed under the room's lock and later calls through that seat find no member.
void RoomDirectory::Clear() {
  std::lock_guard lock(mutex_);
  for (auto& [key, room] : rooms_) {
    std::lock_guard roomLock(room->mutex);
    room->members.clear();
    room->gone = true;
    ServerMetrics().RoomClosed();
  }
  rooms_.clear();
  open_.clear();
}

// Brings open_ and the watcher in line with the room's state; call it with both locks held after a
// change to visibility, openness or membership. A visible, open room for two is joinable with one
// member; the second makes 2 < 2 false, which takes it off the list and tells the watcher once. A
// joinable room must already be in rooms_, or the lookup throws.
void RoomDirectory::Index(Room& room) {
  auto& list = open_[room.version];
  const bool joinable = !room.gone && room.visible && room.open && !room.members.empty() &&
                        int(room.members.size()) < room.maxPlayers;
  if (joinable)
    list.emplace(room.sequence, rooms_.at(Key(room.version, room.name)));
  else
    list.erase(room.sequence);
  if (list.empty()) open_.erase(room.version);
  if (watcher_ && joinable != room.listed)
    watcher_->Listed(room.version, room.name, joinable, room.since);
  room.listed = joinable;
}

void RoomDirectory::Forget(Room& room) {
  room.gone = true;
  room.listed = false;  // Gone unlists it too
  Index(room);
  rooms_.erase(Key(room.version, room.name));
  ServerMetrics().RoomClosed();
  if (watcher_) watcher_->Gone(room.version, room.name);
}

// The caller holds both locks and has checked that there is a seat. The newcomer is added first,
// so its Joined message lists it among the players, and that message is queued before any later
// event of the room.
void RoomDirectory::Enter(Room& room, std::shared_ptr<Peer> peer, const Json& props, bool created,
                          Seat& seat, const std::shared_ptr<Room>& handle) {
  const int actor = room.nextActor++;
  if (room.host == 0) room.host = actor;
  room.members.push_back(Member{actor, std::move(peer), props});

  protocol::Joined joined;
  joined.room = protocol::RoomState{room.name, room.visible, room.open, room.maxPlayers};
  joined.created = created;
  joined.actor = actor;
  joined.host = room.host;
  for (const Member& m : room.members) joined.players.push_back({m.actor, m.props});
  joined.objects = room.objects;
  room.members.back().peer->Send(MakeFrame(joined));
  room.SendOthers(actor, MakeFrame(protocol::PlayerEntered{{actor, props}}));

  seat.room = handle;
  seat.actor = actor;
  Index(room);
}

std::optional<ErrorCode> RoomDirectory::Create(const std::string& version,
                                               const protocol::CreateRoom& req,
                                               std::shared_ptr<Peer> peer, const Json& props,
                                               Seat& seat) {
  if (!ValidName(req.name)) return ErrorCode::BadName;
  std::lock_guard lock(mutex_);
  const std::string key = Key(version, req.name);
  if (rooms_.contains(key)) return ErrorCode::NameTaken;
  // The requested size is forced into range: 0 becomes 1.
  auto room = std::make_shared<Room>(
      version, req, std::clamp(req.maxPlayers, 1, protocol::kMaxRoomPlayers), nextSequence_++);
  // Must come before Enter, whose Index looks the room up in rooms_.
  rooms_.emplace(key, room);
  ServerMetrics().RoomOpened();
  std::lock_guard roomLock(room->mutex);
  Enter(*room, std::move(peer), props, true, seat, room);
  return std::nullopt;
}

std::optional<ErrorCode> RoomDirectory::Join(const std::string& version, const std::string& name,
                                             std::shared_ptr<Peer> peer, const Json& props,
                                             Seat& seat) {
  if (!ValidName(name)) return ErrorCode::BadName;
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(Key(version, name));
  if (it == rooms_.end()) return ErrorCode::NotFound;
  const std::shared_ptr<Room> room = it->second;
  std::lock_guard roomLock(room->mutex);
  if (!room->open) return ErrorCode::Closed;
  // Since actor numbers are not reused, a room with free seats can still run out of them.
  // Visibility is not tested: a hidden room can be joined by its name.
  if (int(room->members.size()) >= room->maxPlayers || room->nextActor > protocol::kMaxActor)
    return ErrorCode::Full;
  Enter(*room, std::move(peer), props, false, seat, room);
  return std::nullopt;
}

std::optional<ErrorCode> RoomDirectory::JoinRandom(const std::string& version,
                                                   std::shared_ptr<Peer> peer, const Json& props,
                                                   Seat& seat) {
  std::lock_guard lock(mutex_);
  auto list = open_.find(version);
  if (list == open_.end() || list->second.empty()) return ErrorCode::NoMatch;
  // Copied because Index may erase the list entry it comes from. Openness and free seats need no
  // test here, as Index keeps only joinable rooms in the list.
  const std::shared_ptr<Room> room = list->second.begin()->second;
  std::lock_guard roomLock(room->mutex);
  if (room->nextActor > protocol::kMaxActor) {
    // Out of actor numbers: closing the room takes it off the list, so the next search does not
    // meet it again.
    room->open = false;
    Index(*room);
    return ErrorCode::NoMatch;
  }
  Enter(*room, std::move(peer), props, false, seat, room);
  return std::nullopt;
}

// Returns true when the room closes and nobody but its creator ever entered: one entry leaves
// nextActor at 2, a second makes it 3. The seat itself is not cleared; a repeated call finds no
// member and returns false.
bool RoomDirectory::Leave(const Seat& seat) {
  if (!seat) return false;
  std::lock_guard lock(mutex_);
  // The seat's handle keeps the room, and the mutex locked next, alive after Forget drops it from
  // rooms_.
  Room& room = *seat.room;
  std::lock_guard roomLock(room.mutex);
  auto it = std::find_if(room.members.begin(), room.members.end(),
                         [&](const Member& m) { return m.actor == seat.actor; });
  if (it == room.members.end()) return false;
  room.members.erase(it);
  room.referee.Left(seat.actor);
  std::erase_if(room.objects, [&](const protocol::ObjectInfo& o) { return o.owner == seat.actor; });
  if (room.members.empty()) {
    room.host = 0;
    Forget(room);
    return room.nextActor == 2;  // actor 1 was the only one
  }
  const bool hostLeft = room.host == seat.actor;
  if (hostLeft) room.host = room.members.front().actor;  // lowest actor: members are in join order
  // The leaver is already out of members, so it gets neither frame.
  room.SendAll(MakeFrame(protocol::PlayerLeft{seat.actor, room.host}));
  if (hostLeft) room.SendAll(MakeFrame(protocol::HostChanged{room.host}));
  Index(room);
  return false;
}

// Needs both locks because the two flags decide whether the room is listed. A flag missing from
// the request keeps its value. The seat must hold a room, here and in the calls below.
std::optional<ErrorCode> RoomDirectory::Configure(const Seat& seat, const protocol::SetRoom& req) {
  std::lock_guard lock(mutex_);
  Room& room = *seat.room;
  std::lock_guard roomLock(room.mutex);
  if (room.host != seat.actor) return ErrorCode::NotHost;
  if (req.visible) room.visible = *req.visible;
  if (req.open) room.open = *req.open;
  room.SendAll(MakeFrame(protocol::RoomChanged{room.visible, room.open}));
  Index(room);
  return std::nullopt;
}

// The host plays no part in the listing, so the room's lock is enough.
std::optional<ErrorCode> RoomDirectory::SetHost(const Seat& seat, int actor) {
  Room& room = *seat.room;
  std::lock_guard roomLock(room.mutex);
  if (room.host != seat.actor) return ErrorCode::NotHost;
  if (!room.Find(actor)) return ErrorCode::BadActor;
  room.host = actor;
  room.SendAll(MakeFrame(protocol::HostChanged{actor}));
  return std::nullopt;
}

void RoomDirectory::SetProps(const Seat& seat, const Json& props) {
  Room& room = *seat.room;
  std::lock_guard roomLock(room.mutex);
  Member* member = room.Find(seat.actor);
  if (!member) return;
  // Replaces the whole set; nothing is merged with the old one.
  member->props = props;
  room.SendOthers(seat.actor, MakeFrame(protocol::PropsChanged{seat.actor, props}));
}

std::optional<ErrorCode> RoomDirectory::Instantiate(const Seat& seat,
                                                    const protocol::Instantiate& req) {
  // The view number encodes its owner: actor a has the kViewsPerActor numbers starting at a *
  // kViewsPerActor.
  if (req.view / protocol::kViewsPerActor != seat.actor) return ErrorCode::BadView;
  Room& room = *seat.room;
  std::lock_guard roomLock(room.mutex);
  if (!room.Find(seat.actor)) return ErrorCode::NotInRoom;
  const bool used = std::any_of(room.objects.begin(), room.objects.end(),
                                [&](const protocol::ObjectInfo& o) { return o.view == req.view; });
  if (used) return ErrorCode::BadView;
  protocol::ObjectInfo object{req.view, seat.actor, req.templateName};
  // Kept so that Enter can show the object to players who join later.
  room.objects.push_back(object);
  room.SendOthers(seat.actor, MakeFrame(protocol::ObjectCreated{object}));
  return std::nullopt;
}

std::optional<Refusal> RoomDirectory::Relay(const Seat& seat, protocol::Rpc req,
                                            Clock::time_point readAt) {
  // Encoded before the lock; queued under it, so a call never reaches a player who has left
  // the room or arrives ahead of the events queued before it.
  const protocol::RpcCall call{req.view, std::move(req.method), seat.actor, std::move(req.args)};
  const Frame frame = MakeFrame(call);
  Room& room = *seat.room;
  std::lock_guard roomLock(room.mutex);
  if (!room.Find(seat.actor)) return Refusal{ErrorCode::NotInRoom, {}};
  const auto object =
      std::find_if(room.objects.begin(), room.objects.end(),
                   [&](const protocol::ObjectInfo& o) { return o.view == call.view; });
  if (object == room.objects.end()) return Refusal{ErrorCode::BadView, {}};
  if (referee_) {
    // A start is relayed whether or not the referee accepts it. Check plays a legal move as it
    // approves it, so judging and sending share one lock: the referee's position advances in the
    // order the members receive the moves.
    if (Referee::IsStart(call.method))
      room.referee.Start(call.args, seat.actor, object->owner, room.host, MatchPlayers(room));
    else if (auto why = room.referee.Check(call.method, call.args, seat.actor, object->owner))
      return Refusal{ErrorCode::BadCall, *why};
  }
  for (const Member& m : room.members)
    if (m.actor != seat.actor) m.peer->Send(frame, readAt);
  return std::nullopt;
}

}  // namespace tarn::server

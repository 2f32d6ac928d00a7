// The room directory of the /game path: rooms of at most two per application version, the list
// that join-random draws from, and everything that happens inside a room.
//
// Locking: the directory mutex guards the name map and the open-room list and is taken only by
// joins, leaves and visibility changes; each room has its own mutex. Order: directory, then
// room. A remote call takes only its room's mutex. Every frame about a room is queued to its
// members while the room's mutex is held (queueing is a post to the member's strand, never a
// write), so all members see one order of events, and no call reaches a player before that
// player's "joined" or after its leave.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "peer.h"

namespace tarn::server {

class Room;

// Why a request in a room was refused: the code, and the referee's reason for a match call.
struct Refusal {
  net::protocol::ErrorCode code;
  std::string_view why;
};

// Told of every room that join-random may enter or no longer may, and of every room that ends;
// called under the directory's lock, so it only queues work.
class RoomWatcher {
 public:
  virtual ~RoomWatcher() = default;
  // since: when the room was made, milliseconds of the wall clock (oldest rooms are met first).
  virtual void Listed(const std::string& version, const std::string& name, bool joinable,
                      int64_t since) = 0;
  virtual void Gone(const std::string& version, const std::string& name) = 0;
};

// A player's place in a room.
struct Seat {
  std::shared_ptr<Room> room;
  int actor = 0;
  explicit operator bool() const { return room != nullptr; }
};

class RoomDirectory {
 public:
  using ErrorCode = net::protocol::ErrorCode;
  using Json = net::protocol::Json;

  // referee: whether the game's match calls are checked against each room's match.
  RoomDirectory(int nameMin, int nameMax, bool referee)
      : nameMin_(nameMin), nameMax_(nameMax), referee_(referee) {}

  // Each sends "joined" to the peer and "playerEntered" to the others before returning, and
  // fills seat; on failure nothing changes and the code says why.
  std::optional<ErrorCode> Create(const std::string& version, const net::protocol::CreateRoom& req,
                                  std::shared_ptr<Peer> peer, const Json& props, Seat& seat);
  std::optional<ErrorCode> Join(const std::string& version, const std::string& name,
                                std::shared_ptr<Peer> peer, const Json& props, Seat& seat);
  std::optional<ErrorCode> JoinRandom(const std::string& version, std::shared_ptr<Peer> peer,
                                      const Json& props, Seat& seat);

  // Removes the player and its objects; the others are told, and get a new host if needed.
  // True when that ends a room nobody but its creator ever entered: its name was free, which is
  // all a guesser creating rooms wants to know.
  bool Leave(const Seat& seat);

  std::optional<ErrorCode> Configure(const Seat& seat, const net::protocol::SetRoom& req);
  std::optional<ErrorCode> SetHost(const Seat& seat, int actor);
  void SetProps(const Seat& seat, const Json& props);
  std::optional<ErrorCode> Instantiate(const Seat& seat, const net::protocol::Instantiate& req);
  std::optional<Refusal> Relay(const Seat& seat, net::protocol::Rpc req, Clock::time_point readAt);

  // Drops every room at shutdown (breaks the links between rooms and connections).
  void Clear();

  bool ValidName(std::string_view name) const;
  std::size_t Count() const;
  bool Has(const std::string& version, const std::string& name) const;

  // Set once, before the first room.
  void SetWatcher(RoomWatcher* watcher) { watcher_ = watcher; }
  struct Entry {
    std::string version;
    std::string name;
    bool joinable = false;
    int64_t since = 0;
  };
  std::vector<Entry> Entries() const;

 private:
  static std::string Key(const std::string& version, const std::string& name);
  void Enter(Room& room, std::shared_ptr<Peer> peer, const Json& props, bool created, Seat& seat,
             const std::shared_ptr<Room>& handle);
  void Index(Room& room);
  void Forget(Room& room);

  const int nameMin_;
  const int nameMax_;
  const bool referee_;
  RoomWatcher* watcher_ = nullptr;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Room>> rooms_;
  // Per application version, the rooms join-random may enter, oldest first.
  std::unordered_map<std::string, std::map<uint64_t, std::shared_ptr<Room>>> open_;
  uint64_t nextSequence_ = 1;
};

}  // namespace tarn::server

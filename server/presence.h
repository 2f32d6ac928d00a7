// The /chat path's shared state: who is connected under which user id, their statuses, who
// follows whom, and the public channels. One mutex guards it all: chat traffic is a trickle next
// to the game's calls. Frames are queued under it, so every user sees one order of events.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "peer.h"

namespace tarn::server {

class Presence {
 public:
  using Json = net::protocol::Json;

  // What one connection may follow and join, so that its share of the maps stays bounded.
  static constexpr std::size_t kMaxFriends = 1024;
  static constexpr std::size_t kMaxChannels = 32;

  explicit Presence(std::size_t channelLimit) : channelLimit_(channelLimit) {}

  // Registers the connection under the user id; returns the older connection of that user,
  // which the caller closes (nullptr when there was none).
  std::shared_ptr<Peer> Login(const std::string& user, std::shared_ptr<Peer> peer);
  // Forgets the user if peer is still its connection; followers see it go offline.
  void Logout(const std::string& user, const Peer* peer);
  // Forgets everyone at shutdown (breaks the peer links).
  void Clear();

  // Returns the channels joined; a full channel is left out.
  std::vector<std::string> Subscribe(const std::string& user,
                                     const std::vector<std::string>& channels);
  std::vector<std::string> Unsubscribe(const std::string& user,
                                       const std::vector<std::string>& channels);
  // False when the user is not subscribed to the channel.
  bool Publish(const std::string& user, const std::string& channel, const Json& message);

  void AddFriends(const std::string& user, const std::vector<std::string>& friends);
  void SetStatus(const std::string& user, int status, const Json* message);
  void SendPrivate(const std::string& user, const std::string& to, const Json& message);

  std::size_t Online() const;

 private:
  struct User {
    std::shared_ptr<Peer> peer;
    int status = 0;
    bool gotMessage = false;
    Json message;
    std::unordered_set<std::string> friends;
    std::unordered_set<std::string> channels;
  };

  // What followers see: invisible reads as offline.
  static int Shown(const User& user) { return user.status == 1 ? 0 : user.status; }
  void TellFollowers(const std::string& user, const User& entry);
  void Drop(const std::string& user, User& entry);

  const std::size_t channelLimit_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, User> users_;
  std::unordered_map<std::string, std::unordered_set<std::string>> followers_;
  std::unordered_map<std::string, std::unordered_set<std::string>> channels_;
};

}  // namespace tarn::server

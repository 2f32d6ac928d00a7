// The /chat path's shared state: who is connected under which user id, their statuses, who
// follows whom, and the public channels. One mutex guards it all: chat traffic is a trickle next
// to the game's calls. Frames are queued under it, so every user sees one order of events.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "peer.h"

namespace tarn::server {

// Told when this node starts or stops following a user, or holding a public channel: what the
// cluster listens to. Called under the presence lock, so it only queues work.
class PresenceWatcher {
 public:
  virtual ~PresenceWatcher() = default;
  virtual void Followed(const std::string& user) = 0;
  virtual void Unfollowed(const std::string& user) = 0;
  virtual void ChannelOpened(const std::string& channel) = 0;
  virtual void ChannelClosed(const std::string& channel) = 0;
};

class Presence {
 public:
  using Json = net::protocol::Json;

  // What one connection may follow and join, so that its share of the maps stays bounded.
  static constexpr std::size_t kMaxFriends = 1024;
  static constexpr std::size_t kMaxChannels = 32;

  explicit Presence(std::size_t channelLimit) : channelLimit_(channelLimit) {}

  // Set once, before the first user.
  void SetWatcher(PresenceWatcher* watcher) { watcher_ = watcher; }

  // What followers see: invisible reads as offline.
  static int Shown(int status) { return status == 1 ? 0 : status; }

  // Registers the connection under the user id; returns the older connection of that user,
  // which the caller closes (nullptr when there was none).
  std::shared_ptr<Peer> Login(const std::string& user, std::shared_ptr<Peer> peer);
  // Forgets the user if peer is still its connection; followers see it go offline. Nothing when
  // peer was not the user's connection; else whether the followers were told.
  std::optional<bool> Logout(const std::string& user, const Peer* peer);
  // The user connected on another node: forgets it here without a word to its followers (the
  // other node speaks for it now); returns its connection, which the caller closes.
  std::shared_ptr<Peer> Evict(const std::string& user);
  // Forgets everyone at shutdown (breaks the peer links).
  void Clear();

  // Returns the channels joined; a full channel is left out.
  std::vector<std::string> Subscribe(const std::string& user,
                                     const std::vector<std::string>& channels);
  std::vector<std::string> Unsubscribe(const std::string& user,
                                       const std::vector<std::string>& channels);
  // False when the user is not subscribed to the channel.
  bool Publish(const std::string& user, const std::string& channel, const Json& message);

  // Returns the friends added who are not connected here.
  std::vector<std::string> AddFriends(const std::string& user,
                                      const std::vector<std::string>& friends);
  // Whether the followers were told.
  bool SetStatus(const std::string& user, int status, const Json* message);
  // Whether the recipient is connected here (the sender has its copy either way).
  bool SendPrivate(const std::string& user, const std::string& to, const Json& message);

  // What other nodes tell of their users: a status for the followers here of a user who is not
  // connected here (to one follower, or to all of them); a private message for a user here;
  // a message of a public channel for its subscribers here.
  void DeliverStatus(const std::string& user, int status, bool gotMessage, const Json& message,
                     const std::string& onlyTo = {});
  void DeliverPrivate(const std::string& sender, const std::string& to, const Json& message);
  void DeliverChannel(const std::string& channel, const std::string& sender, const Json& message);

  struct UserState {
    std::string user;
    int shown = 0;
    bool gotMessage = false;
    Json message;
  };
  // Everyone connected here, for the cluster to write again after Redis was away.
  std::vector<UserState> Users() const;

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

  static int Shown(const User& user) { return Shown(user.status); }
  void TellFollowers(const std::string& user, const User& entry);
  // Leaves the user's friends and channels; tell: followers see it go offline.
  bool Drop(const std::string& user, User& entry, bool tell = true);
  void Unfollow(const std::string& follower, const std::string& followed);
  void LeaveChannel(const std::string& user, const std::string& channel);

  const std::size_t channelLimit_;
  PresenceWatcher* watcher_ = nullptr;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, User> users_;
  std::unordered_map<std::string, std::unordered_set<std::string>> followers_;
  std::unordered_map<std::string, std::unordered_set<std::string>> channels_;
};

}  // namespace tarn::server

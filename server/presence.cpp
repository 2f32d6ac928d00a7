/*
 * Keeps three maps in step under one mutex: connected users, the followers of each user id, and
 * the members of each channel. Public methods take the lock and the private helpers rely on it
 * being held, since the mutex is not recursive. Friendship and membership are stored on both
 * sides, in the user's own sets and in the shared maps, so each change has to touch both. A set in
 * the shared maps is removed with its last member, which is when the watcher hears that interest
 * has ended. Messages are encoded once and the same frame is queued to each recipient.
 */
#include "presence.h"

namespace tarn::server {

namespace protocol = net::protocol;

// Followers are found by user id, so the user being told about need not have a connection. The
// caller updates entry first, because the frame is built from what it holds now.
void Presence::TellFollowers(const std::string& user, const User& entry) {
  auto followers = followers_.find(user);
  if (followers == followers_.end()) return;
  protocol::StatusUpdate update{user, Shown(entry), entry.gotMessage, entry.message};
  const Frame frame = MakeFrame(update);
  // A newer status replaces one a follower has not been sent yet: a flood of them never
  // builds up in front of a follower that reads slowly.
  const Frame key = std::make_shared<const std::string>(user);
  for (const std::string& follower : followers->second) {
    auto it = users_.find(follower);
    if (it != users_.end()) it->second.peer->SendLatest(frame, key);
  }
}

// Changes only the shared map; the follower's own friends set is left to the caller. The watcher
// hears of it only when the last follower here is gone.
void Presence::Unfollow(const std::string& follower, const std::string& followed) {
  auto it = followers_.find(followed);
  if (it == followers_.end()) return;
  it->second.erase(follower);
  if (!it->second.empty()) return;
  followers_.erase(it);
  if (watcher_) watcher_->Unfollowed(followed);
}

// The counterpart of Unfollow for channels: the user's own set is the caller's to change, which
// lets Drop call this while iterating over that set.
void Presence::LeaveChannel(const std::string& user, const std::string& channel) {
  auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  it->second.erase(user);
  if (!it->second.empty()) return;
  channels_.erase(it);
  if (watcher_) watcher_->ChannelClosed(channel);
}

// Undoes the user's links but leaves the entry itself for the caller to erase. Those who follow
// this user stay in followers_, so they hear of the status set after a later login. A user already
// shown as offline is dropped silently, and the result is then false.
bool Presence::Drop(const std::string& user, User& entry, bool tell) {
  bool told = false;
  if (Shown(entry) != 0 && tell) {
    entry.status = 0;
    entry.gotMessage = false;
    entry.message = nullptr;
    TellFollowers(user, entry);
    told = true;
  }
  for (const std::string& followed : entry.friends) Unfollow(user, followed);
  for (const std::string& channel : entry.channels) LeaveChannel(user, channel);
  return told;
}

std::shared_ptr<Peer> Presence::Login(const std::string& user, std::shared_ptr<Peer> peer) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Peer> older;
  if (auto it = users_.find(user); it != users_.end()) {
    older = it->second.peer;
    // Followers see the old session go offline. Erasing the entry as well means the new connection
    // starts with status 0 and with no friends or channels, and has to set them up again.
    Drop(user, it->second);
    users_.erase(it);
  }
  users_[user].peer = std::move(peer);
  return older;
}

// The watcher is not told of the follows and channels that vanish here.
void Presence::Clear() {
  std::lock_guard lock(mutex_);
  users_.clear();
  followers_.clear();
  channels_.clear();
}

std::optional<bool> Presence::Logout(const std::string& user, const Peer* peer) {
  std::lock_guard lock(mutex_);
  auto it = users_.find(user);
  // After Login has replaced a connection, the older one may still log out late. Comparing peers
  // keeps that from removing the newer session.
  if (it == users_.end() || it->second.peer.get() != peer) return std::nullopt;
  const bool told = Drop(user, it->second);
  users_.erase(it);
  return told;
}

std::shared_ptr<Peer> Presence::Evict(const std::string& user) {
  std::lock_guard lock(mutex_);
  auto it = users_.find(user);
  if (it == users_.end()) return nullptr;
  std::shared_ptr<Peer> peer = it->second.peer;
  // Followers are told nothing, but the user's follows and channels are still undone, so the
  // watcher may be called.
  Drop(user, it->second, false);
  users_.erase(it);
  return peer;
}

std::vector<std::string> Presence::Subscribe(const std::string& user,
                                             const std::vector<std::string>& channels) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> joined;
  auto me = users_.find(user);
  if (me == users_.end()) return joined;
  for (const std::string& channel : channels) {
    // The limit ends the whole request, even if a later name is a channel the user already has.
    if (me->second.channels.size() >= kMaxChannels) break;
    auto [members, opened] = channels_.try_emplace(channel);
    // A member asking again gets past a full channel and is reported as joined; only newcomers are
    // held to the limit.
    if (!members->second.contains(user) && members->second.size() >= channelLimit_) continue;
    if (opened && watcher_) watcher_->ChannelOpened(channel);
    members->second.insert(user);
    me->second.channels.insert(channel);
    joined.push_back(channel);
  }
  return joined;
}

std::vector<std::string> Presence::Unsubscribe(const std::string& user,
                                               const std::vector<std::string>& channels) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> left;
  auto me = users_.find(user);
  if (me == users_.end()) return left;
  for (const std::string& channel : channels) {
    // The user's own set decides: a channel never joined, or named twice, is not reported a second
    // time.
    if (!me->second.channels.erase(channel)) continue;
    LeaveChannel(user, channel);
    left.push_back(channel);
  }
  return left;
}

// The sender is a member too, so it receives its own message back through the same loop.
bool Presence::Publish(const std::string& user, const std::string& channel, const Json& message) {
  std::lock_guard lock(mutex_);
  auto members = channels_.find(channel);
  if (members == channels_.end() || !members->second.contains(user)) return false;
  const Frame frame = MakeFrame(protocol::ChannelMessage{channel, user, message});
  for (const std::string& member : members->second) {
    auto it = users_.find(member);
    if (it != users_.end()) it->second.peer->Send(frame);
  }
  return true;
}

std::vector<std::string> Presence::AddFriends(const std::string& user,
                                              const std::vector<std::string>& friends) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> elsewhere;
  auto me = users_.find(user);
  if (me == users_.end()) return elsewhere;
  for (const std::string& other : friends) {
    // Skips oneself, and once the limit is reached skips the remaining names, even those already
    // followed.
    if (other == user || me->second.friends.size() >= kMaxFriends) continue;
    me->second.friends.insert(other);
    // The link is made whether or not the friend is connected, so a status that arrives later
    // finds its follower.
    auto [followers, first] = followers_.try_emplace(other);
    if (first && watcher_) watcher_->Followed(other);
    followers->second.insert(user);
    auto it = users_.find(other);
    if (it == users_.end()) {
      elsewhere.push_back(other);
      continue;
    }
    if (Shown(it->second) == 0) continue;
    // The key is the friend's id, as in TellFollowers, so a newer status replaces this one if it
    // is still unsent.
    me->second.peer->SendLatest(
        MakeFrame(protocol::StatusUpdate{other, Shown(it->second), it->second.gotMessage,
                                         it->second.message}),
        std::make_shared<const std::string>(other));
  }
  return elsewhere;
}

bool Presence::SetStatus(const std::string& user, int status, const Json* message) {
  std::lock_guard lock(mutex_);
  auto me = users_.find(user);
  if (me == users_.end()) return false;
  User& entry = me->second;
  // Has to be read before the status is overwritten. Going from 2 to 1 shows as 2 to 0 and is
  // told; going from 1 to 0 shows as 0 both times, so it is stored but not told.
  const int shownBefore = Shown(entry);
  entry.status = status;
  entry.gotMessage = message != nullptr;
  entry.message = message ? *message : Json(nullptr);
  // A change between statuses that both look offline is nothing new to the followers.
  if (shownBefore == 0 && Shown(entry) == 0) return false;
  TellFollowers(user, entry);
  return true;
}

bool Presence::SendPrivate(const std::string& user, const std::string& to, const Json& message) {
  std::lock_guard lock(mutex_);
  auto me = users_.find(user);
  if (me == users_.end()) return true;  // gone meanwhile: nothing is sent anywhere
  const Frame frame = MakeFrame(protocol::PrivateMessage{user, to, message});
  auto target = users_.find(to);
  const bool here = target != users_.end();
  // A message to oneself is sent once, by the next line, rather than twice.
  if (here && to != user) target->second.peer->Send(frame);
  me->second.peer->Send(frame);
  return here;
}

void Presence::DeliverStatus(const std::string& user, int status, bool gotMessage,
                             const Json& message, const std::string& onlyTo) {
  std::lock_guard lock(mutex_);
  if (users_.contains(user)) return;  // connected here: this node's word is the last
  auto followers = followers_.find(user);
  if (followers == followers_.end()) return;
  const Frame frame = MakeFrame(protocol::StatusUpdate{user, status, gotMessage, message});
  // Coalesced as this node's own statuses are: a flood from another node never piles up either.
  const Frame key = std::make_shared<const std::string>(user);
  for (const std::string& follower : followers->second) {
    if (!onlyTo.empty() && follower != onlyTo) continue;
    auto it = users_.find(follower);
    if (it != users_.end()) it->second.peer->SendLatest(frame, key);
  }
}

void Presence::DeliverPrivate(const std::string& sender, const std::string& to,
                              const Json& message) {
  std::lock_guard lock(mutex_);
  auto target = users_.find(to);
  // A message to oneself is skipped, as the sender's copy comes from SendPrivate.
  if (target == users_.end() || sender == to) return;
  target->second.peer->Send(MakeFrame(protocol::PrivateMessage{sender, to, message}));
}

// Unlike Publish, this does not require the sender to be a member here.
void Presence::DeliverChannel(const std::string& channel, const std::string& sender,
                              const Json& message) {
  std::lock_guard lock(mutex_);
  auto members = channels_.find(channel);
  if (members == channels_.end()) return;
  const Frame frame = MakeFrame(protocol::ChannelMessage{channel, sender, message});
  for (const std::string& member : members->second) {
    auto it = users_.find(member);
    if (it != users_.end()) it->second.peer->Send(frame);
  }
}

// Returns copies, so the caller can work through them without the lock. Invisible users are
// included, shown as 0.
std::vector<Presence::UserState> Presence::Users() const {
  std::lock_guard lock(mutex_);
  std::vector<UserState> users;
  users.reserve(users_.size());
  for (const auto& [id, entry] : users_)
    users.push_back(UserState{id, Shown(entry), entry.gotMessage, entry.message});
  return users;
}

// Counts connections, so users who look offline to their followers are included.
std::size_t Presence::Online() const {
  std::lock_guard lock(mutex_);
  return users_.size();
}

}  // namespace tarn::server

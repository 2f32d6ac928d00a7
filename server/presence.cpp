#include "presence.h"

namespace tarn::server {

namespace protocol = net::protocol;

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

void Presence::Drop(const std::string& user, User& entry) {
  if (Shown(entry) != 0) {
    entry.status = 0;
    entry.gotMessage = false;
    entry.message = nullptr;
    TellFollowers(user, entry);
  }
  for (const std::string& followed : entry.friends) {
    auto it = followers_.find(followed);
    if (it == followers_.end()) continue;
    it->second.erase(user);
    if (it->second.empty()) followers_.erase(it);
  }
  for (const std::string& channel : entry.channels) {
    auto it = channels_.find(channel);
    if (it == channels_.end()) continue;
    it->second.erase(user);
    if (it->second.empty()) channels_.erase(it);
  }
}

std::shared_ptr<Peer> Presence::Login(const std::string& user, std::shared_ptr<Peer> peer) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Peer> older;
  if (auto it = users_.find(user); it != users_.end()) {
    older = it->second.peer;
    Drop(user, it->second);
    users_.erase(it);
  }
  users_[user].peer = std::move(peer);
  return older;
}

void Presence::Clear() {
  std::lock_guard lock(mutex_);
  users_.clear();
  followers_.clear();
  channels_.clear();
}

void Presence::Logout(const std::string& user, const Peer* peer) {
  std::lock_guard lock(mutex_);
  auto it = users_.find(user);
  if (it == users_.end() || it->second.peer.get() != peer) return;
  Drop(user, it->second);
  users_.erase(it);
}

std::vector<std::string> Presence::Subscribe(const std::string& user,
                                             const std::vector<std::string>& channels) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> joined;
  auto me = users_.find(user);
  if (me == users_.end()) return joined;
  for (const std::string& channel : channels) {
    if (me->second.channels.size() >= kMaxChannels) break;
    auto& members = channels_[channel];
    if (!members.contains(user) && members.size() >= channelLimit_) {
      if (members.empty()) channels_.erase(channel);
      continue;
    }
    members.insert(user);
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
    if (!me->second.channels.erase(channel)) continue;
    auto it = channels_.find(channel);
    if (it != channels_.end()) {
      it->second.erase(user);
      if (it->second.empty()) channels_.erase(it);
    }
    left.push_back(channel);
  }
  return left;
}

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

void Presence::AddFriends(const std::string& user, const std::vector<std::string>& friends) {
  std::lock_guard lock(mutex_);
  auto me = users_.find(user);
  if (me == users_.end()) return;
  for (const std::string& other : friends) {
    if (other == user || me->second.friends.size() >= kMaxFriends) continue;
    me->second.friends.insert(other);
    followers_[other].insert(user);
    auto it = users_.find(other);
    if (it == users_.end() || Shown(it->second) == 0) continue;
    me->second.peer->SendLatest(
        MakeFrame(protocol::StatusUpdate{other, Shown(it->second), it->second.gotMessage,
                                         it->second.message}),
        std::make_shared<const std::string>(other));
  }
}

void Presence::SetStatus(const std::string& user, int status, const Json* message) {
  std::lock_guard lock(mutex_);
  auto me = users_.find(user);
  if (me == users_.end()) return;
  User& entry = me->second;
  const int shownBefore = Shown(entry);
  entry.status = status;
  entry.gotMessage = message != nullptr;
  entry.message = message ? *message : Json(nullptr);
  // A change between statuses that both look offline is nothing new to the followers.
  if (shownBefore == 0 && Shown(entry) == 0) return;
  TellFollowers(user, entry);
}

void Presence::SendPrivate(const std::string& user, const std::string& to, const Json& message) {
  std::lock_guard lock(mutex_);
  auto me = users_.find(user);
  if (me == users_.end()) return;
  const Frame frame = MakeFrame(protocol::PrivateMessage{user, to, message});
  if (auto target = users_.find(to); target != users_.end() && to != user)
    target->second.peer->Send(frame);
  me->second.peer->Send(frame);
}

std::size_t Presence::Online() const {
  std::lock_guard lock(mutex_);
  return users_.size();
}

}  // namespace tarn::server

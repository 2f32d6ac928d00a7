// Chat across nodes: each user's node and status in Redis, statuses and public channels by
// pub/sub, private messages handed to the recipient's node, and the chat id claims of all nodes.
#include <chrono>

#include "claim_secret.h"
#include "claims.h"
#include "cluster.h"
#include "cluster_keys.h"
#include "cluster_scripts.h"
#include "identity/identity.h"
#include "log.h"

namespace tarn::server {
namespace {

std::string Text(const std::vector<unsigned char>& bytes) {
  // Copied by range, so zero bytes in a salt or hash do not cut the text short.
  return std::string(bytes.begin(), bytes.end());
}
std::vector<unsigned char> Bytes(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// A hash reply (HGETALL) as a map.
std::map<std::string, std::string> Fields(const RedisReply& reply) {
  std::map<std::string, std::string> fields;
  // Names and values alternate: salt, x, hash, y becomes two entries. An empty reply gives an
  // empty map, which FinishClaim takes as a free id.
  for (std::size_t i = 0; i + 1 < reply.items.size(); i += 2)
    fields[reply.items[i].text] = reply.items[i + 1].text;
  return fields;
}

}  // namespace

std::string Cluster::StatusPayload(const std::string& user, int shown, bool gotMessage,
                                   const Json& message) const {
  // "o" is the node that sends, by which OnMessage drops its own messages; "n" is the user's node,
  // which OnStatus records. Invalid UTF-8 in the message is replaced, where a plain dump would
  // throw.
  return Json{{"o", node_}, {"n", node_},      {"u", user},
              {"s", shown}, {"g", gotMessage}, {"m", message}}
      .dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Cluster::LoggedIn(const std::string& user) {
  Run([this, user] {
    if (!Up()) return;  // written with everyone else when Redis is back
    const std::string replace = Json{{"o", node_}, {"k", "replace"}, {"u", user}}.dump();
    // The status payload says offline and goes to followers only if the older connection was shown
    // online on another live node. The replace payload goes to that other node.
    Eval(scripts::kLogin, {keys::User(user)},
         {node_, std::to_string(keys::kEntryTtlMs), StatusPayload(user, 0, false, nullptr),
          keys::StatusChannel(user), replace},
         [](const RedisReply&) {});
  });
}

void Cluster::LoggedOut(const std::string& user, bool tell) {
  Run([this, user, tell] {
    if (!Up()) return;
    // The script does nothing unless the user's entry still names this node, so a logout that
    // comes after a login elsewhere leaves the newer entry alone.
    Eval(scripts::kLogout, {keys::User(user)},
         {node_, StatusPayload(user, 0, false, nullptr), keys::StatusChannel(user),
          tell ? "1" : "0"},
         [](const RedisReply&) {});
  });
}

void Cluster::StatusSet(const std::string& user, int shown, bool gotMessage, const Json& message,
                        bool tell) {
  Run([this, user, shown, gotMessage, message, tell] {
    if (!Up()) return;
    // Needs LoggedIn first, as the script refuses a user whose entry does not name this node. The
    // payload is stored even when tell is false, because AskStatuses on other nodes reads the
    // stored copy.
    Eval(scripts::kSetStatus, {keys::User(user)},
         {node_, std::to_string(keys::kEntryTtlMs), std::to_string(shown),
          StatusPayload(user, shown, gotMessage, message), keys::StatusChannel(user),
          tell ? "1" : "0"},
         [](const RedisReply&) {});
  });
}

void Cluster::AskStatuses(const std::string& follower, const std::vector<std::string>& users) {
  if (users.empty()) return;
  Run([this, follower, users] {
    if (!Up()) return;
    std::vector<std::string> keyList;
    for (const std::string& user : users) keyList.push_back(keys::User(user));
    Eval(scripts::kStatuses, keyList, {}, [this, follower](const RedisReply& reply) {
      for (const RedisReply& item : reply.items) {
        // The script answers one item per key and an empty one for a user who is offline or on a
        // dead node, so the follower is told only of those online.
        if (item.text.empty()) continue;
        const Json status = Json::parse(item.text, nullptr, false);
        if (!status.is_object()) continue;
        // Goes through OnStatus so that the user is also recorded under their node, and that
        // node's death is noticed later.
        OnStatus(status, follower);
      }
    });
  });
}

// A status of a user of another node: recorded by node (for when that node dies) and shown to
// the followers here (or to one of them).
void Cluster::OnStatus(const Json& status, const std::string& onlyTo) {
  const std::string user = status.value("u", "");
  const std::string node = status.value("n", "");
  const int shown = status.value("s", 0);
  // A stored status can belong to a user of this very node; only those of other nodes are handled
  // here.
  if (user.empty() || node == node_) return;
  // The user may have moved: left under the old node, they would be shown offline when that node
  // dies, though online on the new one.
  ForgetRemote(user);
  // Tracked whatever the beat last saw: a node already dead is found at the next beat.
  if (shown != 0) {
    remoteUsers_[node].insert(user);
    remoteNodeOf_[user] = node;
  }
  presence_.DeliverStatus(user, shown, status.value("g", false), status.value("m", Json()), onlyTo);
}

void Cluster::ForgetRemote(const std::string& user) {
  auto it = remoteNodeOf_.find(user);
  if (it == remoteNodeOf_.end()) return;
  auto users = remoteUsers_.find(it->second);
  if (users != remoteUsers_.end()) {
    users->second.erase(user);
    // An empty set is removed, so remoteUsers_ holds only nodes with users to report on.
    if (users->second.empty()) remoteUsers_.erase(users);
  }
  remoteNodeOf_.erase(it);
}

void Cluster::SendPrivate(const std::string& sender, const std::string& to, const Json& message,
                          std::function<void(Answer)> done) {
  Run([this, sender, to, message, done = std::move(done)]() mutable {
    if (!Up()) return done(Answer::Down);
    const std::string payload =
        Json{{"o", node_}, {"k", "private"}, {"s", sender}, {"t", to}, {"m", message}}.dump(
            -1, ' ', false, Json::error_handler_t::replace);
    // Yes means that the message was published to the node holding the user, not that the user
    // received it.
    Eval(scripts::kToUser, {keys::User(to)}, {payload},
         [done = std::move(done)](const RedisReply& reply) {
           if (reply.Failed()) return done(Answer::Down);
           done(reply.integer == 1 ? Answer::Yes : Answer::No);
         });
  });
}

void Cluster::Publish(const std::string& channel, const std::string& sender, const Json& message,
                      std::function<void(Answer)> done) {
  Run([this, channel, sender, message, done = std::move(done)]() mutable {
    if (!Up()) return done(Answer::Down);
    // There is no "k" here: the receiver knows a chat message by its channel's prefix and takes
    // the channel name from the rest.
    const std::string payload = Json{{"o", node_}, {"s", sender}, {"m", message}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
    commands_->Command({"PUBLISH", keys::ChatChannel(channel), payload},
                       [done = std::move(done)](const RedisReply& reply) {
                         // PUBLISH answers with the number of receivers, which is not looked at:
                         // Yes means only that Redis took the message, even if no other node
                         // listens.
                         done(reply.Failed() ? Answer::Down : Answer::Yes);
                       });
  });
}

void Cluster::Followed(const std::string& user) {
  Run([this, user] {
    // Recorded as well as subscribed, so that a link that is down now or lost later picks the
    // channel up when it returns.
    channels_.insert(keys::StatusChannel(user));
    subscriber_->Subscribe({keys::StatusChannel(user)});
  });
}

void Cluster::Unfollowed(const std::string& user) {
  Run([this, user] {
    // Without the subscription no change of this user would arrive, and the record would go stale.
    ForgetRemote(user);
    channels_.erase(keys::StatusChannel(user));
    subscriber_->Unsubscribe({keys::StatusChannel(user)});
  });
}

void Cluster::ChannelOpened(const std::string& channel) {
  Run([this, channel] {
    channels_.insert(keys::ChatChannel(channel));
    subscriber_->Subscribe({keys::ChatChannel(channel)});
  });
}

void Cluster::ChannelClosed(const std::string& channel) {
  Run([this, channel] {
    // Taken out of the set too, or the next reconnect would subscribe to it again.
    channels_.erase(keys::ChatChannel(channel));
    subscriber_->Unsubscribe({keys::ChatChannel(channel)});
  });
}

void Cluster::RenewUsers() {
  const auto users = presence_.Users();
  for (std::size_t start = 0; start < users.size(); start += kRenewBatch) {
    std::vector<std::string> keyList;
    std::vector<std::string> args = {node_, std::to_string(keys::kEntryTtlMs)};
    // Keys and arguments must stay in step: after the two fixed arguments each user has two, so
    // the first user's are ARGV[3] and ARGV[4], the second's ARGV[5] and ARGV[6]. The script
    // leaves a user alone whose entry names another node.
    for (std::size_t i = start; i < std::min(users.size(), start + kRenewBatch); ++i) {
      const auto& u = users[i];
      keyList.push_back(keys::User(u.user));
      args.push_back(std::to_string(u.shown));
      args.push_back(StatusPayload(u.user, u.shown, u.gotMessage, u.message));
    }
    QueueRenewal({scripts::kRenewUsers, keyList, args, [](const RedisReply&) {}});
  }
}

// ---- claims

void Cluster::CheckClaim(ClaimWorker::Request request) {
  Run([this, request = std::move(request)]() mutable {
    if (!Up()) return request.done(ClaimStore::Result::Failed);
    const std::string key = keys::Claim(identity::IdKey(request.userId));
    // The last argument allows one more read of the claim if another node wins the race for a free
    // id.
    commands_->Command({"HGETALL", key}, [this, request](const RedisReply& stored) {
      FinishClaim(request, stored, true);
    });
  });
}

void Cluster::FinishClaim(const ClaimWorker::Request& request, const RedisReply& stored,
                          bool retry) {
  using Result = ClaimStore::Result;
  // An error or a lost link must not pass for a free id. Only an array is read on, and an empty
  // one means that no claim exists.
  if (stored.kind != RedisReply::Kind::Array) return request.done(Result::Failed);
  const std::string key = keys::Claim(identity::IdKey(request.userId));
  const auto fields = Fields(stored);
  const int64_t now = WallClockMs();
  const int64_t expiryMs = config_.claimExpirySeconds * 1000;
  if (!fields.empty()) {
    const int matches =
        MatchesClaim(Bytes(fields.count("salt") ? fields.at("salt") : ""),
                     Bytes(fields.count("hash") ? fields.at("hash") : ""), request.secret);
    // Negative means the check itself failed, zero that the secret is a different one, and
    // anything above that it matches.
    if (matches < 0) return request.done(Result::Failed);
    if (matches == 0) return request.done(Result::Refused);
    // Redis expires the claim itself; its time is renewed now and then, as the file's is.
    const int64_t usedAt = fields.count("used") ? std::atoll(fields.at("used").c_str()) : 0;
    // Saves a write on most logins: with an expiry of 1600 seconds the time is renewed only if the
    // last recorded use is 100 seconds old or more. So a claim can expire up to a sixteenth sooner
    // than its last use suggests. A missing time counts as 0 and is renewed.
    if (now - usedAt >= expiryMs / 16) {
      commands_->Command({"HSET", key, "used", std::to_string(now)}, [](const RedisReply&) {});
      commands_->Command({"EXPIRE", key, std::to_string(config_.claimExpirySeconds)},
                         [](const RedisReply&) {});
    }
    return request.done(Result::Accepted);
  }
  // Asked only when the id has no claim, so a player returning to a claimed id is never answered
  // Limited.
  if (!request.mayClaim()) return request.done(Result::Limited);
  ClaimSecret claim;
  if (!MakeClaimSecret(request.secret, claim)) return request.done(Result::Failed);
  // The script checks again that the id is free, since another node may have claimed it after the
  // read above. Salt, hash, time and expiry are then set in one step.
  Eval(scripts::kClaimId, {key},
       {Text(claim.salt), std::string(claim.hash.begin(), claim.hash.end()), std::to_string(now),
        std::to_string(config_.claimExpirySeconds)},
       [this, request, key, retry](const RedisReply& reply) {
         if (reply.Failed()) return request.done(Result::Failed);
         if (reply.integer == 1) return request.done(Result::Claimed);
         // Another node claimed it a moment ago: check against that claim.
         if (!retry) return request.done(Result::Failed);
         // The second pass runs with retry false: the same secret is Accepted, another one
         // Refused. If the claim has vanished and the race is lost once more, the answer is
         // Failed, so this cannot go round for ever.
         commands_->Command({"HGETALL", key}, [this, request](const RedisReply& again) {
           FinishClaim(request, again, false);
         });
       });
}

}  // namespace tarn::server

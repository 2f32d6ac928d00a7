/*
 * Keeps this node registered in Redis and keeps what Redis knows of its rooms and users current.
 * One link carries commands and scripts, the other brings pub/sub messages. The beat drives the
 * rest: it refreshes the node's key and gets back the live nodes, from which it reports users of
 * dead nodes offline, marks the cluster up and starts a renewal when one is due. A renewal is
 * queued as batches that a second timer sends out. The maps and queues have no lock, because the
 * work on them is posted to the io_context through Run.
 */
#include "cluster.h"

#include <openssl/rand.h>

#include <boost/asio/post.hpp>

#include "cluster_keys.h"
#include "cluster_scripts.h"
#include "log.h"
#include "metrics.h"

namespace tarn::server {
namespace {

namespace asio = boost::asio;

// A node is known by this run of it, so that rooms and users of a restarted node never look
// alive: 16 random bytes as hex.
std::string NewNodeId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // Each byte gives two digits, high half first, so 0x3f adds "3f" and the id is 32 characters
  // long.
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

// 30000 / 3 is 10 seconds, so an entry meets more than one renewal before it expires. The time is
// only looked at when a beat is answered, so the real period runs on to the next beat.
constexpr auto kRenewEvery = std::chrono::milliseconds(keys::kEntryTtlMs / 3);

}  // namespace

Cluster::Cluster(asio::io_context& io, const Config& config, RoomDirectory& rooms,
                 Presence& presence)
    : io_(io),
      config_(config),
      rooms_(rooms),
      presence_(presence),
      node_(NewNodeId()),
      nodeTtl_(config.nodeTtlMs),
      beat_(io),
      renewTimer_(io) {
  const auto timeout = nodeTtl_;
  commands_ = std::make_shared<RedisConnection>(io, config.redisHost, config.redisPort, timeout,
                                                [this](bool up) { OnCommandLink(up); });
  subscriber_ = std::make_shared<RedisConnection>(io, config.redisHost, config.redisPort, timeout,
                                                  [this](bool up) { OnSubscriberLink(up); });
  subscriber_->SetMessageHandler([this](const std::string& channel, const std::string& payload) {
    OnMessage(channel, payload);
  });
  // Must be in the set before the subscriber link comes up, since OnSubscriberLink subscribes to
  // exactly what the set holds.
  channels_.insert(keys::NodeChannel(node_));
  ServerMetrics().ClusterUp(false);
  rooms_.SetWatcher(this);
  presence_.SetWatcher(this);
}

Cluster::~Cluster() {
  Stop();
}

void Cluster::Run(std::function<void()> work) {
  // post never runs the work inside the call, so a caller's done cannot run before the calling
  // method has returned on that thread.
  asio::post(io_, std::move(work));
}

void Cluster::Start() {
  Run([this] {
    Log(LogLevel::Info, "cluster.start")("node", node_)("url", config_.nodeUrl)(
        "redis", config_.redisHost + ":" + std::to_string(config_.redisPort));
    commands_->Start();
    subscriber_->Start();
    ScheduleBeat();
  });
}

void Cluster::Leave() {
  Run([this] {
    if (!commands_->Up()) return;
    // Others see this node go now rather than when its key expires, and its names are free.
    commands_->Command({"DEL", keys::Node(node_)}, [](const RedisReply&) {});
    // ReleaseName posts work of its own, so the io_context has to keep running after Leave for the
    // names to be freed.
    for (const auto& entry : rooms_.Entries()) ReleaseName(entry.version, entry.name);
  });
}

void Cluster::Stop() {
  if (stopped_) return;
  // Makes a second call, such as the destructor's, do nothing. A timer handler already queued when
  // its timer is cancelled arrives without an error, and this flag is what ends it.
  stopped_ = true;
  up_ = false;
  beat_.cancel();
  renewTimer_.cancel();
  commands_->Stop();
  subscriber_->Stop();
}

void Cluster::Eval(const char* script, const std::vector<std::string>& keys,
                   const std::vector<std::string>& args, RedisConnection::Callback done) {
  // EVAL needs the number of keys to tell KEYS from ARGV: two keys and one argument go out as
  // EVAL, script, 2, key, key, argument.
  std::vector<std::string> command = {"EVAL", script, std::to_string(keys.size())};
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), args.begin(), args.end());
  commands_->Command(command, [done = std::move(done)](const RedisReply& reply) {
    // A lost link is not logged for each request. The reply is passed on whether it failed or not,
    // so done has to check it.
    if (reply.Failed() && reply.text != RedisReply::LinkDown().text)
      Log(LogLevel::Warn, "cluster.redis_error")("error", reply.text);
    done(reply);
  });
}

void Cluster::SetUp(bool up) {
  // exchange returns the previous value, so the beat can call this each time and only a change
  // reaches the metric and the log.
  if (up_.exchange(up) == up) return;
  ServerMetrics().ClusterUp(up);
  Log(up ? LogLevel::Info : LogLevel::Warn, up ? "cluster.up" : "cluster.down")("node", node_);
}

void Cluster::OnCommandLink(bool up) {
  if (up) return Beat();  // registers, then writes everything held here again
  // Makes the next answered beat renew everything, even if nextRenew_ is still ahead.
  registered_ = false;
  SetUp(false);
  // The subscriber may not notice a Redis that stopped answering: start it again too.
  subscriber_->Stop();
  subscriber_->Start();
}

void Cluster::OnSubscriberLink(bool up) {
  // A new Redis connection starts with no subscriptions, so the whole set is sent again.
  if (up) subscriber_->Subscribe({channels_.begin(), channels_.end()});
}

void Cluster::ScheduleBeat() {
  // A third of the time-to-live: at 9000 ms the node beats every 3000 ms, so one late beat does
  // not let its key expire.
  beat_.expires_after(nodeTtl_ / 3);
  beat_.async_wait([this](boost::system::error_code ec) {
    if (ec || stopped_) return;
    Beat();
    ScheduleBeat();
  });
}

void Cluster::Beat() {
  if (!commands_->Up()) return;
  Eval(scripts::kBeat, {}, {node_, config_.nodeUrl, std::to_string(nodeTtl_.count())},
       [this](const RedisReply& reply) {
         if (reply.kind != RedisReply::Kind::Array) return;
         std::set<std::string> live;
         for (const RedisReply& item : reply.items) live.insert(item.text);
         // The script sets this node's key before it lists the live ones, so the list includes
         // this node.
         NodesAlive(live);
         const bool first = !registered_;
         registered_ = true;
         SetUp(true);
         if (first || std::chrono::steady_clock::now() >= nextRenew_) Renew();
       });
}

void Cluster::Renew() {
  nextRenew_ = std::chrono::steady_clock::now() + kRenewEvery;
  // Batches left from the last round hold older data, and the new round covers the same entries.
  renewals_.clear();
  RenewRooms();
  RenewUsers();
  renewTimer_.cancel();
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(kRenewEvery) / 2;
  // The extra one avoids a division by zero on an empty queue and keeps the round inside its half
  // period: 4 batches share 5 seconds as gaps of 1 second, sent at 0, 1, 2 and 3.
  SendRenewals(span / int64_t(renewals_.size() + 1));
}

void Cluster::SendRenewals(std::chrono::microseconds gap) {
  if (renewals_.empty() || stopped_) return;
  Batch batch = std::move(renewals_.front());
  renewals_.pop_front();
  Eval(batch.script, batch.keys, batch.args, std::move(batch.done));
  renewTimer_.expires_after(gap);
  renewTimer_.async_wait([this, gap](boost::system::error_code ec) {
    if (!ec) SendRenewals(gap);
  });
}

void Cluster::RenewRooms() {
  std::map<std::string, std::vector<RoomDirectory::Entry>> byVersion;
  // Grouped because a script call takes one open list and one held prefix, and both belong to a
  // version.
  for (auto& entry : rooms_.Entries()) byVersion[entry.version].push_back(std::move(entry));
  const std::string ttl = std::to_string(keys::kEntryTtlMs);
  for (const auto& [version, entries] : byVersion) {
    for (std::size_t start = 0; start < entries.size(); start += kRenewBatch) {
      std::vector<std::string> keyList = {keys::Open(version)};
      std::vector<std::string> args = {node_, ttl, keys::HeldPrefix(version)};
      // Three fixed arguments, then three per room, as the script counts them: the first room
      // starts at ARGV[4], the second at ARGV[7]. 300 rooms make batches of 128, 128 and 44.
      for (std::size_t i = start; i < std::min(entries.size(), start + kRenewBatch); ++i) {
        keyList.push_back(keys::Room(version, entries[i].name));
        args.push_back(entries[i].name);
        args.push_back(entries[i].joinable ? "1" : "0");
        args.push_back(std::to_string(entries[i].since));
      }
      QueueRenewal({scripts::kRenewRooms, keyList, args, [held = version](const RedisReply& reply) {
                      for (const RedisReply& lost : reply.items)
                        Log(LogLevel::Warn, "cluster.name_lost")("version", held)("room",
                                                                                  lost.text);
                    }});
    }
  }
}

void Cluster::NodesAlive(const std::set<std::string>& live) {
  // Users shown online on a node that is gone now: its followers here see them go offline.
  for (auto it = remoteUsers_.begin(); it != remoteUsers_.end();) {
    if (live.contains(it->first)) {
      ++it;
      continue;
    }
    Log(LogLevel::Info, "cluster.node_gone")("node", it->first)("users",
                                                                uint64_t(it->second.size()));
    for (const std::string& user : it->second) {
      // Both maps must lose the user together, or ForgetRemote would later look under a node that
      // is gone.
      remoteNodeOf_.erase(user);
      presence_.DeliverStatus(user, 0, false, nullptr);
    }
    it = remoteUsers_.erase(it);
  }
}

void Cluster::OnMessage(const std::string& channel, const std::string& payload) {
  // Parsing without exceptions gives a discarded value for bad JSON, which the object check then
  // drops.
  const Json message = Json::parse(payload, nullptr, false);
  if (!message.is_object()) return;
  if (message.value("o", "") == node_) return;  // this node's own, delivered here already
  if (channel.rfind(keys::kStatusChannelPrefix, 0) == 0) return OnStatus(message);
  if (channel.rfind(keys::kChatChannelPrefix, 0) == 0) {
    const std::string name = channel.substr(std::string_view(keys::kChatChannelPrefix).size());
    return presence_.DeliverChannel(name, message.value("s", ""), message.value("m", Json()));
  }
  if (channel != keys::NodeChannel(node_)) return;
  const std::string kind = message.value("k", "");
  if (kind == "private") {
    presence_.DeliverPrivate(message.value("s", ""), message.value("t", ""),
                             message.value("m", Json()));
  } else if (kind == "replace") {
    // Sent by the login script when the user logs in on another node, so the connection here is
    // the older one.
    if (auto older = presence_.Evict(message.value("u", "")))
      older->Close(net::protocol::ErrorCode::Replaced);
  }
}

}  // namespace tarn::server

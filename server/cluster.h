// This node's link to the other nodes of a cluster, through Redis: the node's heartbeat, the
// room directory across nodes (names, the open-room list), the chat users' nodes and statuses,
// messages for users and channels of other nodes, and the chat id claims every node shares.
//
// It runs on one io_context's thread (hiredis is driven from there). Every method may be called
// from any thread; answers come on the cluster's thread, so a caller posts them on to its own.
// While Redis is away every request is answered Down at once, and what this node holds is
// written again when Redis is back.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "claim_worker.h"
#include "config.h"
#include "presence.h"
#include "redis_connection.h"
#include "rooms.h"

namespace tarn::server {

class Cluster final : public RoomWatcher, public PresenceWatcher {
 public:
  using Json = net::protocol::Json;

  enum class Answer { Yes, No, Down };
  // Where a room lives.
  struct Place {
    std::string name;
    std::string url;
    bool here = false;  // on this node
  };

  Cluster(boost::asio::io_context& io, const Config& config, RoomDirectory& rooms,
          Presence& presence);
  ~Cluster() override;
  Cluster(const Cluster&) = delete;
  Cluster& operator=(const Cluster&) = delete;

  void Start();
  // At the start of a shutdown: the other nodes see this one go at once.
  void Leave();
  // Before the io_context goes: answers what waits and closes the links.
  void Stop();
  // Redis answers and this node is registered.
  bool Up() const { return up_.load(std::memory_order_relaxed); }

  // ---- rooms
  // Yes: the name is this node's now. No: a room of another live node has it.
  void ClaimName(const std::string& version, const std::string& name,
                 std::function<void(Answer)> done);
  void ReleaseName(const std::string& version, const std::string& name);
  // Yes with the room's place, or No when no live node has it.
  void Locate(const std::string& version, const std::string& name,
              std::function<void(Answer, const Place&)> done);
  // Takes the oldest open room of any node for one player; No when there is none.
  void TakeOpen(const std::string& version, std::function<void(Answer, const Place&)> done);

  void Listed(const std::string& version, const std::string& name, bool joinable,
              int64_t since) override;
  void Gone(const std::string& version, const std::string& name) override;

  // ---- chat
  // The user's node is this one now (an older connection elsewhere is closed).
  void LoggedIn(const std::string& user);
  // tell: followers elsewhere are told the user went offline.
  void LoggedOut(const std::string& user, bool tell);
  // Records the status; tell: followers elsewhere are told.
  void StatusSet(const std::string& user, int shown, bool gotMessage, const Json& message,
                 bool tell);
  // The statuses of users on other nodes, for a follower here (delivered through Presence).
  void AskStatuses(const std::string& follower, const std::vector<std::string>& users);
  // A private message for a user who is not here. No: the user is nowhere.
  void SendPrivate(const std::string& sender, const std::string& to, const Json& message,
                   std::function<void(Answer)> done);
  void Publish(const std::string& channel, const std::string& sender, const Json& message,
               std::function<void(Answer)> done);

  void Followed(const std::string& user) override;
  void Unfollowed(const std::string& user) override;
  void ChannelOpened(const std::string& channel) override;
  void ChannelClosed(const std::string& channel) override;

  // The claim of a chat id, checked against the claims every node shares; like
  // ClaimWorker::Submit, done runs once (on the cluster's thread).
  void CheckClaim(ClaimWorker::Request request);

 private:
  void Run(std::function<void()> work);
  void Eval(const char* script, const std::vector<std::string>& keys,
            const std::vector<std::string>& args, RedisConnection::Callback done);
  void OnCommandLink(bool up);
  void OnSubscriberLink(bool up);
  void Beat();
  void ScheduleBeat();
  void Renew();
  void RenewRooms();
  void RenewUsers();
  // A renewal goes out a batch at a time, spread over half its period: one burst of them would
  // hold Redis, and every request of every node behind it, for tens of milliseconds.
  struct Batch {
    const char* script;
    std::vector<std::string> keys;
    std::vector<std::string> args;
    RedisConnection::Callback done;
  };
  void QueueRenewal(Batch batch) { renewals_.push_back(std::move(batch)); }
  void SendRenewals(std::chrono::microseconds gap);
  void SetUp(bool up);
  void NodesAlive(const std::set<std::string>& live);
  void OnMessage(const std::string& channel, const std::string& payload);
  void OnStatus(const Json& status, const std::string& onlyTo = {});
  void ForgetRemote(const std::string& user);
  std::string StatusPayload(const std::string& user, int shown, bool gotMessage,
                            const Json& message) const;
  void FinishClaim(const ClaimWorker::Request& request, const RedisReply& stored, bool retry);

  // Rooms and users renewed in one script at most.
  static constexpr std::size_t kRenewBatch = 128;

  boost::asio::io_context& io_;
  const Config& config_;
  RoomDirectory& rooms_;
  Presence& presence_;
  const std::string node_;  // this run of this node: a restarted node is a new one
  const std::chrono::milliseconds nodeTtl_;
  std::shared_ptr<RedisConnection> commands_;
  std::shared_ptr<RedisConnection> subscriber_;
  boost::asio::steady_timer beat_;
  std::atomic<bool> up_{false};
  bool registered_ = false;
  bool stopped_ = false;
  std::chrono::steady_clock::time_point nextRenew_{};
  std::deque<Batch> renewals_;
  boost::asio::steady_timer renewTimer_;
  // What this node listens to, kept to subscribe again after a lost link.
  std::set<std::string> channels_;
  // Users of other nodes that local users follow and who are shown online, by node: when that
  // node dies, their followers here see them go offline.
  std::map<std::string, std::set<std::string>> remoteUsers_;
  std::map<std::string, std::string> remoteNodeOf_;
};

}  // namespace tarn::server

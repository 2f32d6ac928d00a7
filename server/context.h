// What every connection of the server shares: settings, rooms, presence, claims, what is known
// of each client address, and the list of live connections that shutdown walks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "claim_worker.h"
#include "claims.h"
#include "config.h"
#include "hosts.h"
#include "peer.h"
#include "presence.h"
#include "rooms.h"

namespace tarn::server {

class StaticFiles;
class Cluster;

class SessionRegistry {
 public:
  uint64_t NextId() { return nextId_.fetch_add(1, std::memory_order_relaxed); }
  void Add(uint64_t id, std::weak_ptr<Peer> peer);
  void Remove(uint64_t id);
  std::size_t Count() const;
  void CloseAll(net::protocol::ErrorCode code);

 private:
  std::atomic<uint64_t> nextId_{1};
  mutable std::mutex mutex_;
  std::unordered_map<uint64_t, std::weak_ptr<Peer>> peers_;
};

struct ServerContext {
  explicit ServerContext(const Config& settings)
      : config(settings),
        rooms(settings.roomNameMin, settings.roomNameMax, settings.referee),
        presence(settings.channelSubscriberLimit),
        hosts(settings),
        claims(settings.dataDir + "/claims.sqlite", settings.claimExpirySeconds * 1000),
        claimWorker(claims, std::chrono::seconds(settings.claimExpirySeconds)) {}

  const Config& config;
  RoomDirectory rooms;
  Presence presence;
  HostTable hosts;
  ClaimStore claims;
  SessionRegistry sessions;
  std::shared_ptr<const StaticFiles> web;  // the web build at "/", when served
  Cluster* cluster = nullptr;  // set on a node of a cluster, for the server's whole run
  ClaimWorker claimWorker;  // last: it stops before what its checks' callbacks reach
  std::atomic<bool> stopping{false};
};

}  // namespace tarn::server

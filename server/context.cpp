/*
 * Keeps the connections by id under one mutex, as weak pointers, so being listed does not keep a
 * connection alive.
 */
#include "context.h"

#include <vector>

namespace tarn::server {

void SessionRegistry::Add(uint64_t id, std::weak_ptr<Peer> peer) {
  std::lock_guard lock(mutex_);
  peers_.emplace(id, std::move(peer));
}

void SessionRegistry::Remove(uint64_t id) {
  std::lock_guard lock(mutex_);
  peers_.erase(id);
}

std::size_t SessionRegistry::Count() const {
  std::lock_guard lock(mutex_);
  return peers_.size();
}

void SessionRegistry::CloseAll(net::protocol::ErrorCode code) {
  std::vector<std::shared_ptr<Peer>> live;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, weak] : peers_)
      if (auto peer = weak.lock()) live.push_back(std::move(peer));
  }
  // Closed after the lock is released: a Close that led to Remove would need the same mutex.
  for (auto& peer : live) peer->Close(code);
}

}  // namespace tarn::server

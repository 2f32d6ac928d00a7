// Runs the claim checks on a thread of their own: a new claim is written with an fsync, and no
// I/O thread may wait for a disk while it has relays to make. It also deletes expired claims
// now and then.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "claims.h"

namespace tarn::server {

class ClaimWorker {
 public:
  struct Request {
    std::string userId;
    std::string secret;
    std::function<bool()> mayClaim;  // asked on the worker's thread, only for a free id
    std::function<void(ClaimStore::Result)> done;  // called on the worker's thread
  };

  ClaimWorker(ClaimStore& store, std::chrono::milliseconds expiry);
  ~ClaimWorker();
  ClaimWorker(const ClaimWorker&) = delete;
  ClaimWorker& operator=(const ClaimWorker&) = delete;

  // False when too many checks wait already (the disk is not keeping up).
  bool Submit(Request request);
  // Drops the checks still waiting and ends the thread; before the I/O threads' contexts go.
  void Stop();

 private:
  static constexpr std::size_t kQueueLimit = 1024;
  void Run();

  ClaimStore& store_;
  const std::chrono::milliseconds sweepEvery_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tarn::server

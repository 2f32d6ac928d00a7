/*
 * Feeds queued claim checks to the store one at a time on a single thread, which also sweeps out
 * expired claims. The mutex guards the queue and the stop flag and is released during store calls
 * and callbacks, so Submit never waits for the disk.
 */
#include "claim_worker.h"

#include <algorithm>

#include "log.h"
#include "metrics.h"

namespace tarn::server {

ClaimWorker::ClaimWorker(ClaimStore& store, std::chrono::milliseconds expiry)
    : store_(store),
      sweepEvery_(std::clamp<std::chrono::milliseconds>(expiry / 4, std::chrono::milliseconds(100),
                                                        std::chrono::hours(1))),
      thread_([this] { Run(); }) {}

ClaimWorker::~ClaimWorker() {
  Stop();
}

bool ClaimWorker::Submit(Request request) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= kQueueLimit) return false;
    queue_.push_back(std::move(request));
  }
  wake_.notify_one();
  return true;
}

void ClaimWorker::Stop() {
  // Waiting requests are moved out so that their callbacks are destroyed outside the lock; their
  // done is never called. A check already running is finished before the join returns.
  std::deque<Request> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void ClaimWorker::Run() {
  auto nextSweep = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Due at once on the first pass, then sweepEvery_ after each sweep ends, even while requests
    // are waiting.
    if (std::chrono::steady_clock::now() >= nextSweep) {
      lock.unlock();
      if (const int expired = store_.Expire(WallClockMs()); expired > 0) {
        ServerMetrics().ClaimsExpired(expired);
        Log(LogLevel::Info, "chat.claims_expired")("count", expired);
      }
      nextSweep = std::chrono::steady_clock::now() + sweepEvery_;
      lock.lock();
      continue;
    }
    if (queue_.empty()) {
      // A spurious wakeup does no harm, since the loop tests everything again.
      wake_.wait_until(lock, nextSweep);
      continue;
    }
    Request request = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    request.done(store_.Check(request.userId, request.secret, WallClockMs(), request.mayClaim));
    lock.lock();
  }
}

}  // namespace tarn::server

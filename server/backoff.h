// A growing delay after repeated misses: the first few are free, then each one blocks for a
// delay that doubles up to a cap; a long enough time without a miss forgives them all.
#pragma once

#include <algorithm>
#include <chrono>

namespace tarn::server {

struct BackoffRule {
  int free = 0;
  std::chrono::milliseconds delay{1000};
  std::chrono::milliseconds maxDelay{60000};
  std::chrono::milliseconds forgiveAfter{600000};
};

class Backoff {
 public:
  using Clock = std::chrono::steady_clock;

  bool Blocked(Clock::time_point now) const { return now < blockedUntil_; }

  void Miss(Clock::time_point now, const BackoffRule& rule) {
    if (now - lastMiss_ >= rule.forgiveAfter) misses_ = 0;
    lastMiss_ = now;
    ++misses_;
    const int over = misses_ - rule.free;
    if (over <= 0) return;
    // Doubling past the cap gains nothing; the shift stays well inside the type.
    const auto delay = std::min<std::chrono::milliseconds::rep>(
        rule.maxDelay.count(), rule.delay.count() << std::min(over - 1, 30));
    blockedUntil_ = now + std::chrono::milliseconds(delay);
  }

 private:
  int misses_ = 0;
  Clock::time_point lastMiss_{};
  Clock::time_point blockedUntil_{};
};

}  // namespace tarn::server

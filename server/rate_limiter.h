// A token bucket: rate tokens per second, at most burst stored; one token per message.
#pragma once

#include <algorithm>
#include <chrono>

namespace tarn::server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}

  // Takes count tokens if there are that many.
  bool Allow(Clock::time_point now, double count = 1.0) {
    Refill(now);
    if (tokens_ < count) return false;
    tokens_ -= count;
    return true;
  }

  // For a cost known only afterwards: Ready says whether a token is there, Charge takes one
  // even when it is not (down to a debt of one burst).
  bool Ready(Clock::time_point now) {
    Refill(now);
    return tokens_ >= 1.0;
  }
  void Charge(Clock::time_point now) {
    Refill(now);
    tokens_ = std::max(-burst_, tokens_ - 1.0);
  }

 private:
  void Refill(Clock::time_point now) {
    if (last_ != Clock::time_point{} && now > last_) {
      const double elapsed = std::chrono::duration<double>(now - last_).count();
      tokens_ = std::min(burst_, tokens_ + elapsed * rate_);
    }
    last_ = std::max(last_, now);
  }

  double rate_;
  double burst_;
  double tokens_;
  Clock::time_point last_{};
};

}  // namespace tarn::server

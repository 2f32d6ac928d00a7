// Whether an I/O thread should poll for a while before it sleeps. Only in a tight exchange: the
// last few times it went idle, work came back within the window, so sleeping would only add a
// wake-up to each message. One longer idle spell (traffic spread out, or a poll that found
// nothing) and it sleeps again until another run of short ones.
#pragma once

#include <algorithm>
#include <chrono>

namespace tarn::server {

class SpinRule {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kShortGaps = 16;  // in a row before the thread polls

  explicit SpinRule(Clock::duration window) : window_(window) {}

  // The thread was idle this long before the burst of work it has just handled.
  void Idled(Clock::duration gap) {
    shortGaps_ = gap < window_ ? std::min(shortGaps_ + 1, kShortGaps) : 0;
  }

  bool Spin() const { return shortGaps_ == kShortGaps; }
  Clock::duration Window() const { return window_; }

 private:
  Clock::duration window_;
  int shortGaps_ = 0;
};

}  // namespace tarn::server

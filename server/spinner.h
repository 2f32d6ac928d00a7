// Polls an I/O thread's io_context for up to a window before the thread sleeps, while its
// SpinRule says the traffic is a tight exchange. A poll is a handler that posts itself again
// until the window has passed, so that between two of them the thread looks at its sockets
// without blocking (epoll_wait with no time-out); a thread that does not spin pays nothing.
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>

#include "spin_rule.h"

namespace tarn::server {

class Spinner : public boost::asio::execution_context::service {
 public:
  using Clock = std::chrono::steady_clock;

  static boost::asio::execution_context::id id;

  explicit Spinner(boost::asio::execution_context& context);

  // The spinner of an io_context; the first caller sets its window (zero: never spins).
  static Spinner& Of(boost::asio::io_context& io, Clock::duration window);

  // The thread has handled a burst of work that began at began (it was idle before).
  void Handled(Clock::time_point began);

 private:
  void shutdown() override {}
  void Poll();

  boost::asio::io_context& io_;
  SpinRule rule_{Clock::duration::zero()};
  bool set_ = false;
  Clock::time_point idleSince_{};
  Clock::time_point pollUntil_{};
  bool polling_ = false;
};

}  // namespace tarn::server

// The time-outs of every connection of one I/O thread on one coarse timer: a wheel of slots a
// tick apart, each connection in the slot of the next moment it must be looked at. Traffic only
// stamps times on the connection; when its slot comes, the connection looks at what is due and
// says when it wants to be looked at again. No timer is armed or moved per message.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <vector>

namespace tarn::server {

class TimeoutWheel : public boost::asio::execution_context::service {
 public:
  using Clock = std::chrono::steady_clock;

  class Entry {
   public:
    // Acts on what is due; returns when to be looked at again (the epoch: never).
    virtual Clock::time_point OnDue(Clock::time_point now) = 0;

   protected:
    virtual ~Entry() = default;

   private:
    friend class TimeoutWheel;
    Entry* prev_ = nullptr;
    Entry* next_ = nullptr;
    TimeoutWheel* wheel_ = nullptr;  // set while the entry is in a slot
    std::size_t slot_ = 0;
    Clock::time_point due_{};
  };

  static boost::asio::execution_context::id id;

  explicit TimeoutWheel(boost::asio::execution_context& context);

  // The wheel of an io_context; the first caller sets its tick.
  static TimeoutWheel& Of(boost::asio::io_context& io, Clock::duration tick);

  // Makes sure the entry is looked at by due (a little after: the wheel turns by ticks).
  void Schedule(Entry& entry, Clock::time_point due);
  static void Remove(Entry& entry);

 private:
  void shutdown() override;
  void Insert(Entry& entry, Clock::time_point due, int64_t earliestTick);
  void Arm();
  void Turn();
  int64_t TickOf(Clock::time_point t) const;

  boost::asio::steady_timer timer_;
  Clock::duration tick_{};
  Clock::time_point origin_{};
  int64_t cursor_ = 0;  // the next tick to turn
  std::vector<Entry*> slots_;
  std::size_t count_ = 0;
  bool armed_ = false;
  bool down_ = false;
};

}  // namespace tarn::server

#include "timeout_wheel.h"

#include <algorithm>

namespace tarn::server {
namespace {

constexpr std::size_t kSlots = 512;

}  // namespace

boost::asio::execution_context::id TimeoutWheel::id;

TimeoutWheel::TimeoutWheel(boost::asio::execution_context& context)
    : service(context),
      timer_(static_cast<boost::asio::io_context&>(context)),
      slots_(kSlots, nullptr) {}

TimeoutWheel& TimeoutWheel::Of(boost::asio::io_context& io, Clock::duration tick) {
  auto& wheel = boost::asio::use_service<TimeoutWheel>(io);
  if (wheel.tick_ == Clock::duration{}) {
    wheel.tick_ = std::max<Clock::duration>(tick, std::chrono::milliseconds(1));
    wheel.origin_ = Clock::now();
  }
  return wheel;
}

int64_t TimeoutWheel::TickOf(Clock::time_point t) const {
  const auto since = t - origin_;
  return since <= Clock::duration{} ? 0 : (since + tick_ - Clock::duration(1)) / tick_;
}

void TimeoutWheel::Schedule(Entry& entry, Clock::time_point due) {
  if (down_) return;
  if (entry.wheel_ && entry.due_ <= due) return;
  Remove(entry);
  Insert(entry, due, cursor_);
}

void TimeoutWheel::Insert(Entry& entry, Clock::time_point due, int64_t earliestTick) {
  // Further than a turn of the wheel: looked at early, and put further on then.
  const int64_t tick = std::clamp(TickOf(due), earliestTick, cursor_ + int64_t(kSlots) - 1);
  entry.slot_ = std::size_t(tick) % kSlots;
  entry.due_ = due;
  entry.wheel_ = this;
  entry.prev_ = nullptr;
  entry.next_ = slots_[entry.slot_];
  if (entry.next_) entry.next_->prev_ = &entry;
  slots_[entry.slot_] = &entry;
  ++count_;
  Arm();
}

void TimeoutWheel::Remove(Entry& entry) {
  TimeoutWheel* wheel = entry.wheel_;
  if (!wheel) return;
  if (entry.prev_)
    entry.prev_->next_ = entry.next_;
  else
    wheel->slots_[entry.slot_] = entry.next_;
  if (entry.next_) entry.next_->prev_ = entry.prev_;
  entry.prev_ = entry.next_ = nullptr;
  entry.wheel_ = nullptr;
  --wheel->count_;
}

void TimeoutWheel::Arm() {
  if (armed_ || count_ == 0 || down_) return;
  armed_ = true;
  timer_.expires_at(origin_ + cursor_ * tick_);
  timer_.async_wait([this](boost::system::error_code ec) {
    armed_ = false;
    if (!ec) Turn();
  });
}

void TimeoutWheel::Turn() {
  // The last tick whose time has come (TickOf rounds up: the first tick at or after a time).
  const auto since = Clock::now() - origin_;
  const int64_t now = since <= Clock::duration{} ? 0 : since / tick_;
  // A wheel that was idle for a while starts again where the time is.
  if (count_ == 0) cursor_ = std::max(cursor_, now);
  for (; cursor_ <= now && count_ > 0 && !down_; ++cursor_) {
    Entry* entry = slots_[std::size_t(cursor_) % kSlots];
    slots_[std::size_t(cursor_) % kSlots] = nullptr;
    // Detach the whole slot first: an entry acted on may remove or schedule others.
    std::vector<Entry*> due;
    for (; entry; entry = entry->next_) due.push_back(entry);
    for (Entry* e : due) {
      e->wheel_ = nullptr;
      e->prev_ = e->next_ = nullptr;
      --count_;
    }
    const auto at = Clock::now();
    for (Entry* e : due) {
      if (e->wheel_) continue;  // scheduled again by another's action
      const auto next = e->OnDue(at);
      if (next != Clock::time_point{} && !e->wheel_) Insert(*e, next, cursor_ + 1);
    }
  }
  cursor_ = std::max(cursor_, now + 1);
  Arm();
}

void TimeoutWheel::shutdown() {
  down_ = true;
  timer_.cancel();
}

}  // namespace tarn::server

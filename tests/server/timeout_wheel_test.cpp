#include "timeout_wheel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tarn::server {
namespace {

using Clock = TimeoutWheel::Clock;
using namespace std::chrono_literals;

// Remembers when it was looked at; asks to be looked at again at the times it is given.
struct Probe final : TimeoutWheel::Entry {
  std::vector<Clock::time_point> seen;
  std::vector<Clock::time_point> next;  // what to answer, one per look
  Clock::time_point OnDue(Clock::time_point now) override {
    seen.push_back(now);
    if (seen.size() > next.size()) return {};
    return next[seen.size() - 1];
  }
};

// Runs the io_context until done holds (or two seconds pass).
void RunUntil(boost::asio::io_context& io, const std::function<bool()>& done) {
  const auto deadline = Clock::now() + 2s;
  while (!done() && Clock::now() < deadline) io.run_one_for(5ms);
}

TEST(TimeoutWheel, LooksAtEachEntryByItsDueTimeAndNeverBefore) {
  boost::asio::io_context io;
  auto& wheel = TimeoutWheel::Of(io, 2ms);
  const auto t0 = Clock::now();
  Probe soon, later, again, removed, movedUp;
  again.next = {t0 + 30ms};  // looked at twice
  wheel.Schedule(soon, t0 + 10ms);
  wheel.Schedule(later, t0 + 40ms);
  wheel.Schedule(again, t0 + 5ms);
  wheel.Schedule(removed, t0 + 8ms);
  wheel.Schedule(movedUp, t0 + 2s);  // beyond a turn of the wheel
  wheel.Schedule(movedUp, t0 + 20ms);
  wheel.Schedule(soon, t0 + 1s);  // later than it is: stays where it is
  TimeoutWheel::Remove(removed);
  RunUntil(io, [&] { return later.seen.size() == 1 && again.seen.size() == 2; });
  const auto at = [&](const Probe& p, std::size_t i) { return p.seen.at(i) - t0; };
  ASSERT_EQ(soon.seen.size(), 1u);
  EXPECT_GE(at(soon, 0), 10ms);
  ASSERT_EQ(later.seen.size(), 1u);
  EXPECT_GE(at(later, 0), 40ms);
  ASSERT_EQ(again.seen.size(), 2u);
  EXPECT_GE(at(again, 0), 5ms);
  EXPECT_GE(at(again, 1), 30ms);
  EXPECT_TRUE(removed.seen.empty());
  ASSERT_EQ(movedUp.seen.size(), 1u);
  EXPECT_GE(at(movedUp, 0), 20ms);
  // Order follows the due times, whatever the order of scheduling.
  EXPECT_LT(again.seen[0], soon.seen[0]);
  EXPECT_LT(soon.seen[0], movedUp.seen[0]);
  EXPECT_LT(movedUp.seen[0], later.seen[0]);
}

TEST(TimeoutWheel, AnEntryDueFurtherThanATurnIsLookedAtEarlyAndPutFurtherOn) {
  boost::asio::io_context io;
  auto& wheel = TimeoutWheel::Of(io, 1ms);  // 512 slots: a turn is 512 ms
  const auto t0 = Clock::now();
  Probe far;
  far.next = {t0 + 600ms};  // what it says when looked at early
  wheel.Schedule(far, t0 + 600ms);
  RunUntil(io, [&] { return far.seen.size() == 2; });
  ASSERT_EQ(far.seen.size(), 2u);
  EXPECT_LT(far.seen[0] - t0, 600ms);
  EXPECT_GE(far.seen[1] - t0, 600ms);
}

}  // namespace
}  // namespace tarn::server

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <vector>

#include "spin_rule.h"
#include "spinner.h"

namespace tarn::server {
namespace {

using std::chrono::microseconds;

TEST(SpinRule, PollsOnlyAfterARunOfShortIdleSpells) {
  struct Case {
    const char* what;
    microseconds window;
    std::vector<int> gapsUs;
    bool spin;
  };
  const std::vector<Case> cases = {
      {"nothing yet", microseconds(100), {}, false},
      {"seven short", microseconds(100), {30, 30, 30, 30, 30, 30, 30}, false},
      {"eight short", microseconds(100), {30, 30, 30, 30, 30, 30, 30, 30}, true},
      {"a long run of short", microseconds(100), std::vector<int>(50, 40), true},
      {"just under the window", microseconds(100), std::vector<int>(8, 99), true},
      {"the window itself is long", microseconds(100), std::vector<int>(8, 100), false},
      {"one long ends it", microseconds(100), {30, 30, 30, 30, 30, 30, 30, 30, 500}, false},
      {"and it takes eight again",
       microseconds(100),
       {30, 30, 30, 30, 30, 30, 30, 30, 500, 30, 30, 30, 30, 30, 30, 30},
       false},
      {"eight after a long one", microseconds(100), {500, 30, 30, 30, 30, 30, 30, 30, 30}, true},
      // Rooms calling at their own phases: an answer follows each call quickly, the next call
      // comes much later.
      {"call and answer, spread out",
       microseconds(100),
       {30, 800, 25, 1200, 40, 650, 30, 900, 35, 700, 20, 1500},
       false},
      {"off", microseconds(0), std::vector<int>(20, 0), false},
  };
  for (const Case& c : cases) {
    SpinRule rule(c.window);
    for (int gap : c.gapsUs) rule.Idled(microseconds(gap));
    EXPECT_EQ(rule.Spin(), c.spin) << c.what;
  }
}

// The thread's own loop: handlers of a real io_context, run the way its thread runs them.
TEST(Spinner, PollsForItsWindowAfterATightRunAndThenLetsTheThreadSleep) {
  const auto window = std::chrono::milliseconds(20);
  boost::asio::io_context io(1);
  const auto work = boost::asio::make_work_guard(io);  // as the server's threads hold
  Spinner& spinner = Spinner::Of(io, window);
  // The first burst follows a long idle spell; the next ones come back to back.
  for (int i = 0; i < SpinRule::kShortGaps; ++i) spinner.Handled(Spinner::Clock::now());
  EXPECT_EQ(io.poll(), 0u) << "seven short gaps are not enough";
  spinner.Handled(Spinner::Clock::now());
  const auto start = Spinner::Clock::now();
  std::size_t polls = 0;
  while (Spinner::Clock::now() - start < std::chrono::seconds(2)) {
    const std::size_t ran = io.poll();
    if (ran == 0) break;
    polls += ran;
  }
  const auto polled = Spinner::Clock::now() - start;
  EXPECT_GT(polls, 1u);
  EXPECT_GE(polled, window);
  EXPECT_LT(polled, std::chrono::seconds(2)) << "it never stopped";
}

}  // namespace
}  // namespace tarn::server

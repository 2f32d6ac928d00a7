#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <vector>

#include "spin_rule.h"
#include "spinner.h"

namespace tarn::server {
namespace {

using std::chrono::microseconds;

// Idle spells in microseconds: runs of {count, length}.
std::vector<int> Gaps(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> gaps;
  for (const auto& [count, length] : runs) gaps.insert(gaps.end(), count, length);
  return gaps;
}

TEST(SpinRule, PollsOnlyAfterARunOfShortIdleSpells) {
  constexpr int n = SpinRule::kShortGaps;
  struct Case {
    const char* what;
    int windowUs;
    std::vector<int> gapsUs;
    bool spin;
  };
  const std::vector<Case> cases = {
      {"nothing yet", 100, {}, false},
      {"one short of the run", 100, Gaps({{n - 1, 30}}), false},
      {"the run", 100, Gaps({{n, 30}}), true},
      {"a long exchange", 100, Gaps({{5 * n, 40}}), true},
      {"just under the window", 100, Gaps({{n, 99}}), true},
      {"the window itself is long", 100, Gaps({{n, 100}}), false},
      {"one long spell ends it", 100, Gaps({{n, 30}, {1, 500}}), false},
      {"and it takes a whole run again", 100, Gaps({{n, 30}, {1, 500}, {n - 1, 30}}), false},
      {"a run after a long spell", 100, Gaps({{1, 500}, {n, 30}}), true},
      // Rooms calling at their own moments: an answer follows each call quickly, the next call
      // comes much later.
      {"call and answer, spread out", 100, {30, 800, 25, 1200, 40, 650, 30, 900, 35, 700}, false},
      // Many busy rooms: short spells come in runs of several, broken by longer ones.
      {"busy but not an exchange", 100,
       Gaps({{8, 40}, {1, 150}, {10, 60}, {1, 300}, {9, 20}, {1, 120}}), false},
      {"off", 0, Gaps({{3 * n, 0}}), false},
  };
  for (const Case& c : cases) {
    SpinRule rule(microseconds(c.windowUs));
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
  EXPECT_EQ(io.poll(), 0u) << "one short gap too few";
  const auto start = Spinner::Clock::now();
  spinner.Handled(start);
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

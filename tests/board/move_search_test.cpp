// The search on its worker thread (run under ThreadSanitizer too): on the virtual clock its move
// is the same on every run, and a search hurried and taken leaves nothing behind.
#include "match_fixture.h"

namespace tarn::testing {
namespace {

using Search = MatchTest;

// The move Hard would make on the virtual clock: searched on another thread, taken when due.
std::optional<rules::Move> HardMove(const rules::Position& position) {
  MoveSearch search(rules::Level::kHard, 0);
  search.Start(position, {});
  return search.Take();
}

TEST_F(Search, HardsMoveOnTheVirtualClockIsTheSameOnEveryRun) {
  rules::Variant variant;
  variant.layout = 1;
  const rules::Position start = rules::StartPosition(variant);
  const std::optional<rules::Move> first = HardMove(start);
  ASSERT_TRUE(first);
  for (int run = 0; run < 3; ++run) EXPECT_EQ(HardMove(start), first) << "run " << run;
}

TEST_F(Search, AnAbandonedSearchLeavesNoMoveBehind) {
  MoveSearch search(rules::Level::kHard, 0);
  search.Start(rules::StartPosition({}), {});
  search.Hurry();
  EXPECT_TRUE(search.Take());
  EXPECT_FALSE(search.Pending());
  EXPECT_FALSE(search.Take());  // nothing started since
}

}  // namespace
}  // namespace tarn::testing

// The referee's reading of the start: who moves first, on which layout, and which starts it
// takes at all. Host is actor 1 with id "h", the guest actor 2 with id "g" unless a row says.
#include <gtest/gtest.h>

#include "referee.h"

namespace tarn::server {
namespace {

using Json = Referee::Json;

const Json kNearMove = {0, "Vertex_12-26", "Vertex_17-21"};  // 12 to 17, on either device

struct StartRow {
  const char* what;
  std::string guestId;
  int sender;
  Json args;
  int firstMover;  // 0: no match started
};

const StartRow kStarts[] = {
    {"the host named", "g", 1, {"h", 0}, 1},
    {"the guest named", "g", 1, {"g", 1}, 2},
    {"one id on both devices: the host, whatever is named", "h", 1, {"x", 0}, 1},
    {"no ids, none named", "", 1, {"", 0}, 0},
    {"nobody named", "g", 1, {"x", 0}, 0},
    {"from the guest", "g", 2, {"g", 0}, 0},
    {"no such layout", "g", 1, {"h", 3}, 0},
    {"arguments of the wrong kinds", "g", 1, {0, "h"}, 0},
};

TEST(RefereeStart, NamesTheFirstMoverOrStartsNothing) {
  for (const StartRow& row : kStarts) {
    Referee referee;
    referee.Start(row.args, row.sender, row.sender, 1, {{1, "h"}, {2, row.guestId}});
    const bool hostMoved = !referee.Check("PlayerChaalEnd", kNearMove, 1, 1);
    const bool guestMoved = !referee.Check("PlayerChaalEnd", kNearMove, 2, 2);
    EXPECT_EQ(hostMoved, row.firstMover == 1) << row.what;
    EXPECT_EQ(guestMoved, row.firstMover == 2) << row.what;
  }
}

TEST(RefereeStart, TakesOnlyTheFirstStart) {
  Referee referee;
  referee.Start({"h", 0}, 1, 1, 1, {{1, "h"}, {2, "g"}});
  referee.Start({"g", 0}, 1, 1, 1, {{1, "h"}, {2, "g"}});
  EXPECT_FALSE(referee.Check("PlayerChaalEnd", kNearMove, 1, 1));
}

TEST(RefereeStart, WantsBothPlayers) {
  Referee referee;
  referee.Start({"h", 0}, 1, 1, 1, {{1, "h"}});
  EXPECT_TRUE(referee.Check("PlayerChaalEnd", kNearMove, 1, 1));
}

}  // namespace
}  // namespace tarn::server

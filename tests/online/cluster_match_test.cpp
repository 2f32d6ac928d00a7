// The real games on two nodes of a cluster (a real redis-server and two tarn-server nodes on
// free loopback ports): "Play now" on one node meets a player waiting on the other, and a friend
// game made on one node is joined by its id from the other and played to its end, the game
// following the server's redirect by itself. Skipped, saying so, without redis-server.
#include "cluster_node.h"
#include "online_steps.h"

namespace tarn::testing {
namespace {

class ClusterMatch : public OnlineMatch {
 protected:
  void SetUp() override {
    if (!RedisProcess::Installed())
      GTEST_SKIP() << "redis-server is not installed (scripts/bootstrap installs it): the "
                      "cluster tests need a real one";
    ASSERT_TRUE(redis.Start());
    for (int i = 0; i < 2; ++i) nodes.push_back(std::make_unique<ClusterNode>(redis));
    for (auto& node : nodes) ASSERT_TRUE(node->WaitMetric("tarn_cluster_up", 1));
  }
  void TearDown() override {
    if (!nodes.empty()) {
      EXPECT_EQ(RefusedCalls(nodes[0]->process()), 0) << Logs();
    }
  }
  Player::Options On(size_t node, uint32_t seed) const {
    Player::Options options = Options(seed);
    options.serverUrl = nodes[node]->url();
    return options;
  }
  // Both players are on the room's node, the one who came through the other node sent there.
  void ExpectTheMatchOnTheFirstNode() {
    EXPECT_EQ(nodes[0]->Metric("tarn_connections{path=\"game\"}"), 2);
    EXPECT_EQ(nodes[1]->Metric("tarn_connections{path=\"game\"}"), 0);
    EXPECT_EQ(nodes[1]->Metric("tarn_redirects_total"), 1);
  }

  RedisProcess redis;
  std::vector<std::unique_ptr<ClusterNode>> nodes;
};

TEST_F(ClusterMatch, PlayNowMeetsThePlayerWaitingOnAnotherNode) {
  a = std::make_unique<Player>("alice", On(0, 41));
  b = std::make_unique<Player>("bob", On(1, 42));
  ASSERT_NO_FATAL_FAILURE(MeetAndStart());
  ASSERT_NE(FirstMover(), nullptr) << Logs();
  ExpectTheMatchOnTheFirstNode();
}

TEST_F(ClusterMatch, AFriendGameOfOneNodeIsJoinedByItsIdFromAnotherAndPlayedToTheEnd) {
  a = std::make_unique<Player>("alice", On(0, 43));
  b = std::make_unique<Player>("bob", On(1, 44));
  ASSERT_NO_FATAL_FAILURE(MeetInFriendRoomOnTheTriangles());
  ExpectTheMatchOnTheFirstNode();
  ShutTheFirstMoverIn();
}

}  // namespace
}  // namespace tarn::testing

// Soak of a cluster: pairs of players on three nodes and one Redis keep sending numbered calls,
// each pair's guest coming from another node than its room's (and so sent there), while the
// pairs of the first node change rooms; a third of the way in the third node is stopped and,
// a while later, started again. Passes when every call of the rooms on the other two nodes
// arrived once and in order with nobody dropped, the third node's players saw their connection
// end, and the third node served new rooms again once it was back.
//   tarn_cluster_soak [--seconds 60] [--pairs 30]
// Exits 77 (skipped) when redis-server is not installed.
#include <cstdio>
#include <cstring>
#include <thread>

#include "cluster_node.h"
#include "game_client.h"
#include "runtime/net/log.h"

namespace tarn::testing {
namespace {

struct Pair {
  int host = 0;   // the node of the room
  int guest = 0;  // the node the guest comes from
  std::unique_ptr<GameClient> a, b;
  int view = 0;
  int sent = 0;
  int received = 0;
  bool outOfOrder = false;
  bool ended = false;  // its node was stopped under it
};

int nextRoom = 20000;

bool Seat(Pair& pair, const std::vector<std::unique_ptr<ClusterNode>>& nodes) {
  pair.a = std::make_unique<GameClient>(nodes[size_t(pair.host)]->url());
  pair.b = std::make_unique<GameClient>(nodes[size_t(pair.guest)]->url());
  if (!pair.a->ConnectToLobby() || !pair.b->ConnectToLobby()) return false;
  const std::string name = std::to_string(nextRoom++);
  pair.a->client.CreateRoom(name, RoomOptions{false, true, 2});
  if (!pair.a->WaitFor("joined")) return false;
  pair.view = pair.a->client.Instantiate("OnLinePlayer");
  pair.b->client.JoinRoom(name);
  if (!pair.b->WaitFor("joined")) return false;
  pair.sent = pair.received = 0;
  pair.outOfOrder = false;
  pair.b->client.SetCallHandler(pair.view, &pair, [&pair](const NetCall& c) {
    int n = -1;
    if (!c.Int(0, n) || n != pair.received) pair.outOfOrder = true;
    ++pair.received;
  });
  return true;
}

std::string Joined(const std::vector<std::string>& events) {
  std::string text;
  for (const auto& e : events) text += (text.empty() ? "" : ",") + e;
  return text;
}

bool Dropped(const GameClient& client) {
  for (const auto& e : client.events)
    if (e.rfind("disconnected", 0) == 0 || e.rfind("playerLeft", 0) == 0) return true;
  return false;
}

int Run(int seconds, int pairCount) {
  if (!RedisProcess::Installed()) {
    std::printf("cluster soak: skipped, redis-server is not installed (scripts/bootstrap)\n");
    return 77;
  }
  RedisProcess redis;
  if (!redis.Start()) {
    std::fprintf(stderr, "cluster soak: redis-server did not answer\n");
    return 1;
  }
  std::vector<std::unique_ptr<ClusterNode>> nodes;
  // Every player comes from 127.0.0.1: more than one address's share of connections.
  for (int i = 0; i < 3; ++i)
    nodes.push_back(std::make_unique<ClusterNode>(
        redis, std::vector<std::string>{"--max-connections-per-host", "10000"}));
  for (auto& node : nodes)
    if (!node->WaitMetric("tarn_cluster_up", 1)) return 1;

  std::vector<Pair> pairs(static_cast<size_t>(pairCount));
  for (int i = 0; i < pairCount; ++i) {
    pairs[size_t(i)].host = i % 3;
    pairs[size_t(i)].guest = (i + 1) % 3;
    if (!Seat(pairs[size_t(i)], nodes)) {
      std::fprintf(stderr, "cluster soak: could not seat pair %d\n", i);
      return 1;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  const auto stopAt = start + std::chrono::seconds(seconds / 3);
  const auto restartAt = start + std::chrono::seconds(seconds / 2);
  bool stopped = false, restarted = false;
  int64_t calls = 0, churns = 0;
  double endedAfterMs = -1, backAfterMs = -1;
  auto nextCall = start, nextChurn = start + 1s;
  size_t churnIndex = 0;
  std::chrono::steady_clock::time_point stoppedAt{};

  while (std::chrono::steady_clock::now() < end) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextCall) {  // every pair makes a move every 200 ms
      nextCall = now + 200ms;
      for (Pair& p : pairs) {
        if (p.ended || !p.a->client.InRoom()) continue;
        p.a->client.Call(p.view, "RPC_GameModeUpdate", NetTarget::Others,
                         Json::array({p.sent++, "Vertex_12-26", "Vertex_7-31"}));
        ++calls;
      }
    }
    if (now >= nextChurn) {  // a pair of the first node leaves and meets again in a new room
      nextChurn = now + 500ms;
      Pair& p = pairs[(churnIndex++ * 3) % pairs.size()];
      const char* why = nullptr;
      if (!p.b->Wait([&] { return p.received == p.sent; }))
        why = "calls missing";
      else if (p.outOfOrder)
        why = "calls out of order";
      else if (Dropped(*p.a) || Dropped(*p.b))
        why = "a player dropped";
      else if (!Seat(p, nodes))
        why = "no new room";
      if (why) {
        std::fprintf(stderr, "cluster soak: pair of room %d: %s; host heard %s, guest heard %s\n",
                     nextRoom - 1, why, Joined(p.a->events).c_str(), Joined(p.b->events).c_str());
        break;
      }
      ++churns;
    }
    if (!stopped && now >= stopAt) {
      stopped = true;
      stoppedAt = now;
      nodes[2]->Stop();
    }
    if (stopped && endedAfterMs < 0) {
      bool all = true;
      for (Pair& p : pairs)
        if (p.host == 2) all = all && Dropped(*p.a) && Dropped(*p.b);
      if (all) endedAfterMs = std::chrono::duration<double, std::milli>(now - stoppedAt).count();
    }
    if (stopped && !restarted && now >= restartAt) {
      restarted = true;
      nodes[2]->Start();
      if (nodes[2]->WaitMetric("tarn_cluster_up", 1))
        backAfterMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stoppedAt)
                .count();
      // Its players come back to new rooms there.
      for (Pair& p : pairs)
        if (p.host == 2 && (p.ended = !Seat(p, nodes))) break;
    }
    for (Pair& p : pairs) {
      p.a->client.Service();
      p.b->client.Service();
    }
    std::this_thread::sleep_for(1ms);
  }

  int failures = 0, survivors = 0, bounced = 0;
  for (Pair& p : pairs) {
    if (p.host == 2 && !restarted) continue;
    if (p.ended || !p.b->Wait([&] { return p.received == p.sent; }) || p.outOfOrder ||
        Dropped(*p.a) || Dropped(*p.b))
      ++failures;
    ++(p.host == 2 ? bounced : survivors);
  }
  if (std::chrono::steady_clock::now() < end) {
    std::fprintf(stderr, "cluster soak: a room change did not complete\n");
    ++failures;
  }
  if (endedAfterMs < 0) {
    std::fprintf(stderr, "cluster soak: the stopped node's players were not told\n");
    ++failures;
  }
  if (backAfterMs < 0) {
    std::fprintf(stderr, "cluster soak: the node did not come back\n");
    ++failures;
  }
  for (auto& node : nodes)
    if (node->Stop() != 0) ++failures;
  std::printf(
      "cluster soak: %llds, %d pairs on 3 nodes, %lld calls, %lld room changes; node 3 stopped "
      "at %ds: its players told in %.0f ms, back in the cluster %.0f ms after it stopped; "
      "%d surviving pairs and %d pairs re-seated on node 3 checked\n",
      (long long)seconds, pairCount, (long long)calls, (long long)churns, seconds / 3, endedAfterMs,
      backAfterMs, survivors, bounced);
  std::printf("%d passed, %d failed\n", failures ? 0 : 1, failures ? 1 : 0);
  return failures ? 1 : 0;
}

}  // namespace
}  // namespace tarn::testing

int main(int argc, char** argv) {
  int seconds = 60, pairs = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pairs")) pairs = std::atoi(argv[i + 1]);
  }
  tarn::net::SetLogSink([](std::string_view) {});
  return tarn::testing::Run(std::max(seconds, 6), std::max(pairs, 3));
}

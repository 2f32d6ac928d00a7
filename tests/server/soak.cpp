// Soak: pairs of players keep calling each other while rooms and chat users come and go.
// Passes when every call arrived in order, nobody was dropped, the server's memory stayed
// steady after warm-up, and the server exited cleanly (under LeakSanitizer: without leaks).
//   tarn_server_soak [--seconds 60] [--pairs 20]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "game_client.h"
#include "platform/chat.h"
#include "runtime/net/chat_client.h"
#include "runtime/net/log.h"

#if defined(__SANITIZE_ADDRESS__)
// One thread drives the whole load. Run starts the server and seats the pairs, then loops over
// four timed jobs (calls, a room change, a chat session, a memory sample) and services the
// players' clients on each pass. In each Pair the loop raises sent and B's handler raises
// received; Seat sets both back to zero with each new room. After the loop Run drains the last
// calls, adds up the failures and turns them into the exit status.
constexpr bool kSanitized = true;  // the allocator's quarantine makes RSS meaningless
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature. The test is nested because a preprocessor without it could
// not parse the call within a single condition.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

namespace tarn::testing {
namespace {

// B's call handler keeps a reference to its Pair, so a Pair must stay at its address while its
// clients live. Run sizes the vector once for that reason.
struct Pair {
  std::unique_ptr<GameClient> a, b;
  int view = 0;
  int sent = 0;
  int received = 0;
  // Seat does not reset this, so a fault in an early room still counts at the end.
  bool outOfOrder = false;
};

// Each seating takes a fresh name, so a room that is still closing cannot block the next one.
// Starting at 10000 avoids leading zeros, which the server refuses.
int nextRoom = 10000;

bool Seat(Pair& pair) {
  const std::string name = std::to_string(nextRoom++);
  // Drops the old room's "joined", which would satisfy the waits below, and the playerLeft of an
  // orderly change, which Run would count as a lost player.
  pair.a->events.clear();
  pair.b->events.clear();
  pair.a->client.CreateRoom(name, RoomOptions{false, true, 2});
  if (!pair.a->WaitFor("joined")) return false;
  pair.view = pair.a->client.Instantiate("OnLinePlayer");
  pair.b->client.JoinRoom(name);
  if (!pair.b->WaitFor("joined")) return false;
  pair.sent = pair.received = 0;
  pair.b->client.SetCallHandler(pair.view, &pair, [&pair](const NetCall& c) {
    int n = -1;
    // The number must equal the count so far. If call 3 is lost, 4 arrives while received is 3 and
    // the flag is set.
    if (!c.Int(0, n) || n != pair.received) pair.outOfOrder = true;
    ++pair.received;
  });
  return true;
}

class QuietChat final : public ChatListener {};

int Run(int seconds, int pairCount) {
  ServerProcess server;
  std::vector<Pair> pairs(pairCount);
  for (Pair& p : pairs) {
    p.a = std::make_unique<GameClient>(server.url());
    p.b = std::make_unique<GameClient>(server.url());
    if (!p.a->ConnectToLobby() || !p.b->ConnectToLobby() || !Seat(p)) {
      std::fprintf(stderr, "soak: could not seat the players\n");
      return 1;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  // A fifth of the run, but at least 2 s: 12 s of 60, 2 s of 5.
  const auto warmEnd = start + std::chrono::seconds(std::max(2, seconds / 5));
  long baselineKiB = 0, lastKiB = 0, peakKiB = 0;
  int64_t calls = 0, churns = 0, chats = 0;
  auto nextCall = start, nextChurn = start + 1s, nextChat = start, nextSample = start;
  size_t churnIndex = 0;
  QuietChat quiet;
  MemoryStore chatStores[2];

  while (std::chrono::steady_clock::now() < end) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextCall) {  // every pair makes a move every 200 ms
      // Counted from now, so a slow pass delays the next round instead of causing a burst to catch
      // up.
      nextCall = now + 200ms;
      for (Pair& p : pairs) {
        p.a->client.Call(p.view, "RPC_GameModeUpdate", NetTarget::Others,
                         Json::array({p.sent++, "Vertex_12-26", "Vertex_7-31"}));
        ++calls;
      }
    }
    if (now >= nextChurn) {  // a pair finishes its match and starts another in a new room
      nextChurn = now + 500ms;
      Pair& p = pairs[churnIndex++ % pairs.size()];
      // Calls still under way must arrive before the room is left: Seat zeroes both counters, and
      // a loss would go unnoticed.
      if (!p.b->Wait([&] { return p.received == p.sent; })) break;
      p.b->client.LeaveRoom();
      p.a->client.LeaveRoom();
      if (!p.a->WaitFor("left") || !p.b->WaitFor("left") || !Seat(p)) break;
      ++churns;
    }
    if (now >= nextChat) {  // a chat user comes, looks for friends, invites one, goes
      nextChat = now + 300ms;
      // Two users take turns, each with its own store that outlasts the session. User 0 invites
      // user 1 and the other way round.
      const int who = int(chats % 2);
      net::ChatClientImpl chat(quiet, server.url(), chatStores[who]);
      chat.Connect("tarn-chat", "1.1", "soak00000" + std::to_string(who));
      PumpUntil([&] { chat.Service(); }, [&] { return chat.CanChat(); });
      chat.Subscribe({"Tarn"});
      chat.AddFriends({"soak000000", "soak000001"});
      chat.SetOnlineStatus(ChatUserStatus::Online);
      chat.SendPrivateMessage("soak00000" + std::to_string(1 - who), "48213");
      chat.Disconnect();
      PumpUntil([&] { chat.Service(); }, [&] { return chat.State() == ChatState::Disconnected; });
      ++chats;
    }
    if (now >= nextSample) {
      nextSample = now + 1s;
      lastKiB = server.RssKiB();
      peakKiB = std::max(peakKiB, lastKiB);
      // The baseline is the highest warm-up sample, so an early peak is not taken for later
      // growth.
      if (now < warmEnd) baselineKiB = std::max(baselineKiB, lastKiB);
      std::printf("soak: t=%llds rss=%ldKiB calls=%lld churns=%lld chats=%lld\n",
                  (long long)std::chrono::duration_cast<std::chrono::seconds>(now - start).count(),
                  lastKiB, (long long)calls, (long long)churns, (long long)chats);
      std::fflush(stdout);
    }
    for (Pair& p : pairs) {
      p.a->client.Service();
      p.b->client.Service();
    }
    std::this_thread::sleep_for(1ms);
  }

  int failures = 0;
  for (Pair& p : pairs) {
    if (!p.b->Wait([&] { return p.received == p.sent; })) ++failures;
    if (p.outOfOrder) ++failures;
    // Seat cleared the orderly departures, so a playerLeft or disconnected found here was not
    // asked for.
    for (auto* c : {p.a.get(), p.b.get()})
      for (const auto& e : c->events)
        if (e.rfind("disconnected", 0) == 0 || e.rfind("playerLeft", 0) == 0) ++failures;
  }
  if (failures) std::fprintf(stderr, "soak: %d pairs lost calls, order or players\n", failures);
  // Time left on the clock means that the loop ended by a break.
  if (std::chrono::steady_clock::now() < end) {
    std::fprintf(stderr, "soak: a room change did not complete\n");
    ++failures;
  }
  // Steady memory: after warm-up the server may not keep growing (a little allocator noise is
  // allowed). Under AddressSanitizer the exit check below finds leaks instead.
  const long slackKiB = std::max(4096L, baselineKiB / 10);
  // Compares the last sample, not the peak, so a passing spike is no failure.
  if (!kSanitized && lastKiB > baselineKiB + slackKiB) {
    std::fprintf(stderr, "soak: RSS grew from %ld KiB to %ld KiB\n", baselineKiB, lastKiB);
    ++failures;
  }
  const int exitCode = server.Stop();
  if (exitCode != 0) {
    std::fprintf(stderr, "soak: the server exited with %d\n", exitCode);
    ++failures;
  }
  std::printf(
      "soak: %llds, %d pairs, %lld calls, %lld room changes, %lld chat sessions; "
      "server RSS %ld KiB after warm-up, %ld KiB at the end, %ld KiB at most\n",
      (long long)seconds, pairCount, (long long)calls, (long long)churns, (long long)chats,
      baselineKiB, lastKiB, peakKiB);
  std::printf("%d passed, %d failed\n", failures ? 0 : 1, failures ? 1 : 0);
  return failures ? 1 : 0;
}

}  // namespace
}  // namespace tarn::testing

int main(int argc, char** argv) {
  int seconds = 60, pairs = 20;
  // Flags come in pairs with their values; a last flag without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pairs")) pairs = std::atoi(argv[i + 1]);
  }
  tarn::net::SetLogSink([](std::string_view) {});
  // At least 5 s leaves time after the 2 s warm-up, and at least one pair keeps the modulo in Run
  // from dividing by zero. Text that atoi reads as 0 ends up at these minimums.
  return tarn::testing::Run(std::max(seconds, 5), std::max(pairs, 1));
}

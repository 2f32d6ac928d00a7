// An I/O thread's spin against the real server: a tight exchange makes it poll before it
// sleeps, and every call still arrives, in order; with spin-us 0 it never polls.
#include <gtest/gtest.h>

#include "honest_pair.h"

namespace tarn::testing {
namespace {

int64_t Spins(const ServerProcess& server) {
  const std::string text = server.Get("/metrics").second;
  const std::string name = "\ntarn_spins_total ";
  const auto at = text.find(name);
  return at == std::string::npos ? -1 : std::stoll(text.substr(at + name.size()));
}

std::string Call(int view, int n) {
  return R"({"t":"rpc","view":)" + std::to_string(view) +
         R"(,"method":"RPC_GameModeUpdate","args":[)" + std::to_string(n) + "]}";
}

// A calls, B answers at once, calls times; the number of calls and answers that arrived in order.
int PingPong(const ServerProcess& server, int calls) {
  RawClient a(server.port(), "/game"), b(server.port(), "/game");
  if (!a.ok() || !b.ok()) return -1;
  a.SendText(kHello);
  a.SendText(R"({"t":"createRoom","name":"31313","visible":false})");
  if (!a.ReadType("joined")) return -1;
  a.SendText(R"({"t":"instantiate","view":1001,"template":"OnLinePlayer"})");
  b.SendText(kHello);
  b.SendText(R"({"t":"joinRoom","name":"31313"})");
  if (!b.ReadType("joined")) return -1;
  b.SendText(R"({"t":"instantiate","view":2001,"template":"OnLinePlayer"})");
  if (!a.ReadType("objectCreated")) return -1;
  int inOrder = 0;
  for (int i = 0; i < calls; ++i) {
    a.SendText(Call(1001, i));
    const auto call = b.ReadType("rpc");
    if (!call || call->find("[" + std::to_string(i) + "]") == std::string::npos) break;
    b.SendText(Call(2001, i));
    const auto answer = a.ReadType("rpc");
    if (!answer || answer->find("[" + std::to_string(i) + "]") == std::string::npos) break;
    ++inOrder;
  }
  return inOrder;
}

const std::vector<std::string> kFast = {"--rate", "100000", "--rate-burst", "100000"};

TEST(Spin, ATightExchangeMakesTheThreadPollAndEveryCallArrives) {
  std::vector<std::string> flags = kFast;
  // A window far wider than a loopback round trip, however busy the machine.
  flags.insert(flags.end(), {"--spin-us", "5000"});
  ServerProcess server(flags);
  EXPECT_EQ(Spins(server), 0);
  EXPECT_EQ(PingPong(server, 200), 200);
  EXPECT_GT(Spins(server), 0);
}

TEST(Spin, OffItNeverPolls) {
  std::vector<std::string> flags = kFast;
  flags.insert(flags.end(), {"--spin-us", "0"});
  ServerProcess server(flags);
  EXPECT_EQ(PingPong(server, 200), 200);
  EXPECT_EQ(Spins(server), 0);
}

}  // namespace
}  // namespace tarn::testing

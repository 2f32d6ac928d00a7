// The embedded default server: players with no --server, on a loopback port of the test's own
// (not the real 7350, which a window on this machine may be using). The first online serves, the
// next finds it; when the one serving closes, the next to go online serves again.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "online_steps.h"

namespace tarn::testing {
namespace {

// A loopback port bound and not listening: nothing answers there, and nobody else can serve on it
// while this holds it. Let go, it is a free port.
class HeldPort {
 public:
  HeldPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~HeldPort() { Release(); }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  int port() const { return port_; }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

constexpr const char* kChatOnline = "until color m_MyChatStatus 0 1 0 1 within 5\n";
constexpr const char* kSeated = "until exists onLineControllerScript/Opp_Parent/OnLinePlayer";

class EmbeddedServer : public ::testing::Test {
 protected:
  std::unique_ptr<Player> Start(const std::string& name, uint32_t seed) {
    Player::Options options;
    options.seed = seed;
    options.environment["TARN_LOCAL_SERVER_PORT"] = std::to_string(held.port());
    return std::make_unique<Player>(name, options);
  }
  // The lobby's chat connects, then Play now gives a world room.
  static std::string GoOnline(const std::string& name) {
    return EnterName(name) + kChatOnline + PlayNow();
  }

  HeldPort held;
};

TEST_F(EmbeddedServer, WhenTheWindowServingItClosesTheNextToGoOnlineServesAgain) {
  ASSERT_NE(held.port(), 0);
  held.Release();
  std::unique_ptr<Player> a = Start("alice", 81), b = Start("bob", 82);
  ASSERT_TRUE(
      a->Run(GoOnline("Alice") + "until active onLineControllerScript/m_TimerBg within 10\n"))
      << a->Log();
  ASSERT_TRUE(b->Run(GoOnline("Bob") + kSeated + " within 10\n")) << a->Log() << b->Log();

  // Alice's window closes, and its server with it: Bob is told, and back in the lobby his chat
  // and his next room are served by his own window.
  a.reset();
  ASSERT_TRUE(
      b->Run("until alert \"Disconnected\" \"Disconnected from Server!\" within 5\n"
             "alert \"Ok\"\n"
             "until scene OnLineModeScene within 3\n" +
             std::string(kChatOnline) + PlayNow() +
             "until active onLineControllerScript/m_TimerBg within 10\n"))
      << b->Log();

  std::unique_ptr<Player> c = Start("carol", 83);
  ASSERT_TRUE(c->Run(GoOnline("Carol") + kSeated + " within 10\n")) << b->Log() << c->Log();
  EXPECT_TRUE(b->Run(std::string(kSeated) + " within 5\n")) << b->Log() << c->Log();
}

// A port taken by something that does not answer: the player is told why online play has no
// server, and the lobby stays usable without one.
TEST_F(EmbeddedServer, APortItCannotServeOnIsNamedWithTheReason) {
  ASSERT_NE(held.port(), 0);
  std::unique_ptr<Player> a = Start("alice", 84);
  ASSERT_TRUE(a->Run(EnterName("Alice"))) << a->Log();
  const std::string why =
      "cannot serve online play on ws://127.0.0.1:" + std::to_string(held.port()) + " (";
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (a->Log().find(why) == std::string::npos && std::chrono::steady_clock::now() < deadline)
    ASSERT_TRUE(a->Run("frames 1\n")) << a->Log();
  EXPECT_NE(a->Log().find(why), std::string::npos) << a->Log();
  EXPECT_TRUE(a->Run("expect scene OnLineModeScene\nexpect no-alert\n")) << a->Log();
}

}  // namespace
}  // namespace tarn::testing

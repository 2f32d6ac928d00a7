// The main menu tidies up after an online match: a player still in a room of the real
// tarn-server leaves it, and the connection is closed, before the menu is used.
#include <gtest/gtest.h>

#include "platform/multiplayer.h"
#include "runtime/net/multiplayer_client.h"
#include "screen_fixture.h"
#include "support.h"

namespace tarn::testing {
namespace {

class MenuOnlineTest : public ScreenTest {
 protected:
  MenuOnlineTest() { InstallMultiplayer(&client); }
  ~MenuOnlineTest() override { InstallMultiplayer(nullptr); }

  bool FramesUntil(const std::function<bool()>& done) {
    return PumpUntil([&] { engine.Frame(kFrame); }, done);
  }

  ServerProcess server;
  net::MultiplayerClient client{server.url()};
};

TEST_F(MenuOnlineTest, EnteringTheMenuLeavesTheRoomAndDisconnects) {
  client.Connect("1.0");
  ASSERT_TRUE(FramesUntil([&] { return client.InLobby(); }));
  client.CreateRoom("54321", RoomOptions{});
  ASSERT_TRUE(FramesUntil([&] { return client.InRoom(); }));

  Start("MainMenu");
  EXPECT_FALSE(client.InRoom());
  EXPECT_TRUE(FramesUntil([&] { return client.State() == NetState::Disconnected; }));
  EXPECT_EQ(engine.SceneName(), "MainMenu");
}

}  // namespace
}  // namespace tarn::testing

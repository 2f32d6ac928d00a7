// Networked objects as scene objects: the engine's frame delivers the events, remote objects are
// built from their template name, calls reach receivers registered by name, and a leaver's
// objects are removed at the end of the frame.
#include <gtest/gtest.h>

#include "game_client.h"
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "runtime/engine/engine.h"
#include "runtime/net/multiplayer_client.h"

namespace tarn::testing {
namespace {

// Stands in for the game's networked player script.
class PlayerBadge final : public Component, public NetInstantiateReceiver {
 public:
  void OnNetInstantiate(NetView& view) override {
    isMine = view.IsMine();
    owner = view.ownerActor();
    creatorName = view.OwnerProperties().value("name", "");
    view.OnRpc("PlayerChaalEnd", Callback<const NetCall&>(this, &PlayerBadge::PlayerChaalEnd));
  }
  void PlayerChaalEnd(const NetCall& call) {
    int direction = -1;
    std::string from;
    if (call.Int(0, direction) && call.String(1, from))
      moves.push_back(std::to_string(direction) + " " + from + " from " +
                      std::to_string(call.senderActor));
  }

  bool isMine = false;
  int owner = 0;
  std::string creatorName;
  std::vector<std::string> moves;
};

class NetViews : public ::testing::Test {
 protected:
  NetViews() : local(server.url()) {
    InstallMultiplayer(&local);
    RegisterTemplate("OnLinePlayer", [](GameObject* parent) {
      GameObject* object = CreateObject("OnLinePlayer", parent);
      object->AddComponent<PlayerBadge>();
      return object;
    });
    AllowRemoteTemplate("OnLinePlayer");
    RegisterTemplate("Coin", [](GameObject* parent) { return CreateObject("Coin", parent); });
  }
  ~NetViews() override { InstallMultiplayer(nullptr); }

  // Runs engine frames (which service the installed client) and the remote device.
  bool Frames(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    return PumpUntil(
        [&] {
          engine.Frame(1.0 / 60);
          remote.client.Service();
        },
        done, timeout);
  }

  std::vector<PlayerBadge*> Badges() {
    std::vector<PlayerBadge*> badges;
    for (GameObject* root : engine.Roots())
      for (PlayerBadge* b : root->GetComponentsInChildren<PlayerBadge>(true)) badges.push_back(b);
    return badges;
  }

  // The calls here are no match's: the server's referee would refuse them.
  ServerProcess server{{"--referee", "off"}};
  engine::Engine engine;
  net::MultiplayerClient local;
  GameClient remote{server.url()};
};

TEST_F(NetViews, ObjectsAndCallsFollowTheRoom) {
  remote.client.SetLocalPlayerProperties({{"name", "far"}});
  ASSERT_TRUE(remote.ConnectToLobby());
  remote.client.CreateRoom("12345", RoomOptions{false, true, 2});
  ASSERT_TRUE(remote.WaitFor("joined"));
  const int remoteView = remote.client.Instantiate("OnLinePlayer");

  // The late joiner builds the remote object from its template.
  local.Connect("1.4");
  ASSERT_TRUE(Frames([&] { return local.InLobby(); }));
  local.JoinRoom("12345");
  ASSERT_TRUE(Frames([&] { return Badges().size() == 1; }));
  PlayerBadge* far = Badges()[0];
  EXPECT_FALSE(far->isMine);
  EXPECT_EQ(far->owner, 1);
  EXPECT_EQ(far->creatorName, "far");
  EXPECT_EQ(far->gameObject()->parent(), nullptr);

  // The own object is announced to the other device.
  GameObject* mine = NetInstantiate("OnLinePlayer");
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(mine->GetComponent<PlayerBadge>()->isMine);
  EXPECT_EQ(NetInstantiate("NoSuchTemplate"), nullptr);
  ASSERT_TRUE(Frames([&] { return remote.Has("object:2001:2:OnLinePlayer"); }));

  // A call by name reaches the receiver on the remote object's copy, with the real sender.
  remote.client.Call(remoteView, "PlayerChaalEnd", NetTarget::Others,
                     Json::array({0, "Vertex_12-26", "Vertex_7-31"}));
  remote.client.Call(remoteView, "PlayerChaalEnd", NetTarget::Others, Json::array({"bad"}));
  remote.client.Call(remoteView, "Unbound", NetTarget::Others, Json::array());
  ASSERT_TRUE(Frames([&] { return !far->moves.empty(); }));
  Frames([] { return false; }, 100ms);  // anything else would have come by now
  EXPECT_EQ(far->moves, std::vector<std::string>{"0 Vertex_12-26 from 1"});

  // All runs the own copy inside the call.
  NetView* view = mine->GetComponent<NetView>();
  ASSERT_TRUE(view->RPC("PlayerChaalEnd", NetTarget::All, Json::array({4, "Vertex_26-12"})));
  EXPECT_EQ(mine->GetComponent<PlayerBadge>()->moves,
            std::vector<std::string>{"4 Vertex_26-12 from 2"});

  // The leaver's object is gone after the frame that told of the leave.
  const Ref<GameObject> farObject(far->gameObject());
  remote.client.LeaveRoom();
  ASSERT_TRUE(Frames([&] { return !farObject; }));
  EXPECT_TRUE(local.IsHost());
  EXPECT_EQ(Badges().size(), 1u);
  // Leaving removes this device's own objects too.
  local.LeaveRoom();
  ASSERT_TRUE(Frames([&] { return Badges().empty(); }));
}

// Templates the game has but does not allow from a peer, and a second player object of one
// player, are not built: before joining (the room's objects) or after.
TEST_F(NetViews, ARemoteObjectIsBuiltOnlyFromAnAllowedTemplateAndOncePerPlayer) {
  ASSERT_TRUE(remote.ConnectToLobby());
  remote.client.CreateRoom("12346", RoomOptions{false, true, 2});
  ASSERT_TRUE(remote.WaitFor("joined"));
  const int remoteView = remote.client.Instantiate("OnLinePlayer");
  const auto extras = [&] {
    for (const char* name : {"Coin", "OnLinePlayer", "NoSuchTemplate"})
      remote.client.Instantiate(name);
  };
  extras();
  local.Connect("1.4");
  ASSERT_TRUE(Frames([&] { return local.InLobby(); }));
  local.JoinRoom("12346");
  ASSERT_TRUE(Frames([&] { return Badges().size() == 1; }));
  extras();
  // The call comes after the objects sent before it.
  remote.client.Call(remoteView, "PlayerChaalEnd", NetTarget::Others,
                     Json::array({0, "Vertex_12-26"}));
  ASSERT_TRUE(Frames([&] { return !Badges()[0]->moves.empty(); }));
  EXPECT_EQ(Badges().size(), 1u);
  EXPECT_EQ(Badges()[0]->owner, 1);
  for (GameObject* root : engine.Roots()) EXPECT_NE(root->name(), "Coin");
}

}  // namespace
}  // namespace tarn::testing

namespace tarn::testing {
namespace {

// Makes its player object as soon as it is in a room, as a waiting room does.
class MakesItsObjectOnJoining final : public MultiplayerListener {
 public:
  void OnJoinedRoom() override { made = NetInstantiate("OnLinePlayer") != nullptr; }
  bool made = false;
};

TEST_F(NetViews, AnObjectMadeOnJoiningIsNotAlsoBuiltAsSomeoneElses) {
  MakesItsObjectOnJoining joiner;
  local.AddListener(&joiner);
  local.Connect("1.4");
  ASSERT_TRUE(Frames([&] { return local.InLobby(); }));
  local.CreateRoom("23456", RoomOptions{});
  ASSERT_TRUE(Frames([&] { return joiner.made; }));
  Frames([] { return false; }, 100ms);
  ASSERT_EQ(Badges().size(), 1u);
  EXPECT_TRUE(Badges()[0]->isMine);
  local.RemoveListener(&joiner);
}

}  // namespace
}  // namespace tarn::testing

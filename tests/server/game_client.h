// A real multiplayer client with a listener that records what it heard, for the online tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/multiplayer.h"
#include "runtime/net/multiplayer_client.h"
#include "support.h"

namespace tarn::testing {

// Nothing is heard unless the client is serviced, so a test must go through Wait, WaitFor or
// WaitBoth, or call Service itself. The callbacks turn what they hear into short strings that
// tests compare whole.
class GameClient final : public MultiplayerListener {
 public:
  // Registers this object by address, so it must not be copied or moved. The version is only kept
  // here; ConnectToLobby hands it to Connect.
  GameClient(const std::string& url, const std::string& version = "1.4")
      : client(url), version_(version) {
    client.AddListener(this);
  }
  // Members are destroyed in reverse order, so events goes before client. Unregistering first
  // keeps a late callback from writing to a dead vector.
  ~GameClient() override { client.RemoveListener(this); }

  // Connects and waits for the lobby.
  bool ConnectToLobby() {
    client.Connect(version_);
    return Wait([&] { return client.InLobby(); });
  }
  // Services this client alone. When the condition depends on a second client's progress too, use
  // WaitBoth.
  bool Wait(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    return PumpUntil([&] { client.Service(); }, done, timeout);
  }
  // Events are never cleared, so one from earlier in the test also matches: waiting for a second
  // "joined" succeeds at once unless the test empties the list in between.
  bool Has(const std::string& event) const {
    for (const auto& e : events)
      if (e == event) return true;
    return false;
  }
  bool WaitFor(const std::string& event, std::chrono::milliseconds timeout = 5s) {
    return Wait([&] { return Has(event); }, timeout);
  }

  void OnConnectedToServer() override { events.push_back("connected"); }
  void OnConnectFailed(std::string_view reason) override {
    events.push_back("connectFailed:" + std::string(reason));
  }
  void OnJoinedLobby() override { events.push_back("lobby"); }
  void OnCreatedRoom() override { events.push_back("created"); }
  void OnJoinedRoom() override { events.push_back("joined"); }
  // Keeps the code and drops the second text, so tests don't depend on its wording.
  void OnCreateRoomFailed(std::string_view code, std::string_view) override {
    events.push_back("createFailed:" + std::string(code));
  }
  void OnJoinRoomFailed(std::string_view code, std::string_view) override {
    events.push_back("joinFailed:" + std::string(code));
  }
  void OnJoinRandomFailed(std::string_view code, std::string_view) override {
    events.push_back("randomFailed:" + std::string(code));
  }
  void OnLeftRoom() override { events.push_back("left"); }
  void OnPlayerEntered(const NetPlayer& p) override {
    events.push_back("entered:" + std::to_string(p.actorNumber));
  }
  void OnPlayerLeft(const NetPlayer& p) override {
    events.push_back("playerLeft:" + std::to_string(p.actorNumber));
  }
  void OnHostChanged(const NetPlayer& p) override {
    events.push_back("host:" + std::to_string(p.actorNumber));
  }
  // View, owner and template are joined by colons, as in "object:1001:1:OnLinePlayer".
  void OnObjectCreated(const NetObjectInfo& o) override {
    events.push_back("object:" + std::to_string(o.viewId) + ":" + std::to_string(o.ownerActor) +
                     ":" + o.templateName);
  }
  void OnDisconnected(std::string_view reason) override {
    events.push_back("disconnected:" + std::string(reason));
  }

  net::MultiplayerClient client;
  std::vector<std::string> events;

 private:
  std::string version_;
};

// Two clients pumped together.
inline bool WaitBoth(GameClient& a, GameClient& b, const std::function<bool()>& done,
                     std::chrono::milliseconds timeout = 5s) {
  // Both clients are serviced in the same pump, because a call from one arrives only if the sender
  // gets to send and the receiver gets to read.
  return PumpUntil(
      [&] {
        a.client.Service();
        b.client.Service();
      },
      done, timeout);
}

}  // namespace tarn::testing

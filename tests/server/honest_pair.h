// What the hostile-peer tests share: two honest players in a room of their own, whose calls must
// all arrive while an attack goes on beside them, and small readers of the server's answers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game_client.h"

namespace tarn::testing {

inline const std::string kHello = R"({"t":"hello","appVersion":"1.4","revision":1})";

// Two honest players who keep calling each other; Check() says whether every call arrived, in
// order, with nothing else happening to them.
class HonestPair {
 public:
  explicit HonestPair(const ServerProcess& server, const std::string& room = "77777")
      : a_(server.url()), b_(server.url()) {
    EXPECT_TRUE(a_.ConnectToLobby());
    EXPECT_TRUE(b_.ConnectToLobby());
    a_.client.CreateRoom(room, RoomOptions{false, true, 2});
    EXPECT_TRUE(a_.WaitFor("joined"));
    view_ = a_.client.Instantiate("OnLinePlayer");
    b_.client.JoinRoom(room);
    EXPECT_TRUE(b_.WaitFor("joined"));
    b_.client.SetCallHandler(view_, this, [this](const NetCall& c) {
      int n = -1;
      if (c.Int(0, n) && n == int(received_)) ++received_;
    });
  }

  // Sends a call every 50 ms (well within the rate limit) and services both sides.
  void Step() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastSent_ >= 50ms) {
      lastSent_ = now;
      a_.client.Call(view_, "RPC_GameModeUpdate", NetTarget::Others, Json::array({int(sent_++)}));
    }
    a_.client.Service();
    b_.client.Service();
  }

  void Check() {
    ASSERT_TRUE(WaitBoth(a_, b_, [&] { return received_ == sent_; }))
        << received_ << " of " << sent_ << " calls arrived; A heard "
        << ::testing::PrintToString(a_.events) << ", B heard "
        << ::testing::PrintToString(b_.events);
    EXPECT_GT(sent_, 0u);
    for (const auto& e : a_.events) EXPECT_EQ(e.find("disconnected"), std::string::npos) << e;
    for (const auto& e : b_.events) EXPECT_EQ(e.find("disconnected"), std::string::npos) << e;
    EXPECT_FALSE(b_.Has("playerLeft:1"));
  }

 private:
  GameClient a_, b_;
  int view_ = 0;
  size_t sent_ = 0;
  size_t received_ = 0;
  std::chrono::steady_clock::time_point lastSent_{};
};

// Waits for a while, keeping the honest pair busy.
inline void BusyWait(HonestPair& pair, std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    pair.Step();
    std::this_thread::sleep_for(2ms);
  }
}

inline std::string CodeOf(const std::optional<std::string>& frame) {
  if (!frame) return "(nothing)";
  auto json = Json::parse(*frame, nullptr, false);
  return json.is_discarded() ? "(bad json)" : json.value("code", "(no code)");
}

}  // namespace tarn::testing

// One pretend chat device for the online tests: the real chat client, its own settings store
// (and so its own secret), and a listener that records what it heard.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/chat.h"
#include "runtime/net/chat_client.h"
#include "support.h"

namespace tarn::testing {

// The client gets this object as its listener, and the callbacks flatten what they hear into
// strings in events, which tests compare whole.
class Device final : public ChatListener {
 public:
  // A device keeps its store (and so its secret) across connections when one is passed.
  explicit Device(const std::string& url, MemoryStore* keptStore = nullptr)
      : client(*this, url, keptStore ? *keptStore : store) {}

  // The wait also ends on Disconnected, so a failed connection need not use up the whole timeout;
  // the last CanChat tells the two endings apart.
  bool ConnectAs(const std::string& user) {
    client.Connect("tarn-chat", "1.1", user);
    return Wait([&] { return client.CanChat() || client.State() == ChatState::Disconnected; }) &&
           client.CanChat();
  }
  bool Wait(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    return PumpUntil([&] { client.Service(); }, done, timeout);
  }
  // Searches the whole history, so an event recorded earlier satisfies it at once. To wait for a
  // second identical event, count the matches or clear events first.
  bool WaitFor(const std::string& event) {
    return Wait([&] { return std::find(events.begin(), events.end(), event) != events.end(); });
  }

  void OnDebugMessage(int level, std::string_view message) override {
    if (level <= 2) events.push_back("debug:" + std::string(message));
  }
  void OnConnected() override { events.push_back("connected"); }
  void OnDisconnected() override { events.push_back("disconnected"); }
  void OnSubscribed(const std::vector<std::string>& channels) override {
    for (const auto& c : channels) events.push_back("subscribed:" + c);
  }
  void OnChannelMessages(std::string_view channel, const std::vector<std::string>& senders,
                         const std::vector<Json>& messages) override {
    // The two vectors are parallel, so messages must be at least as long as senders. Each message
    // must be a JSON string, since the conversion throws on another type.
    for (size_t i = 0; i < senders.size(); ++i)
      events.push_back("channel:" + std::string(channel) + ":" + senders[i] + ":" +
                       messages[i].get<std::string>());
  }
  void OnPrivateMessage(std::string_view sender, const Json& message,
                        std::string_view channel) override {
    events.push_back("private:" + std::string(sender) + ":" + message.get<std::string>() + ":" +
                     std::string(channel));
  }
  void OnStatusUpdate(std::string_view user, int status, bool, const Json&) override {
    events.push_back("status:" + std::string(user) + ":" + std::to_string(status));
  }

  // Declared before client, which may be handed a reference to it: members are built in this order
  // and destroyed in reverse.
  MemoryStore store;
  net::ChatClientImpl client;
  std::vector<std::string> events;
};

// Services every listed device on each turn, where Device::Wait services just its own client.
inline bool WaitAll(std::initializer_list<Device*> devices, const std::function<bool()>& done) {
  return PumpUntil(
      [&] {
        for (Device* d : devices) d->client.Service();
      },
      done);
}

}  // namespace tarn::testing

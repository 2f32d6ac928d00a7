// The process's multiplayer client and the chat client factory behind the platform headers,
// serviced once per frame by the engine and woken from their I/O threads.
#include <cstdlib>
#include <memory>

#include "platform/chat.h"
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/storage.h"
#include "runtime/engine/environment.h"
#include "runtime/net/chat_client.h"
#include "runtime/net/engine/net_objects.h"
#include "runtime/net/engine/online.h"
#include "runtime/net/multiplayer_client.h"

namespace tarn {
namespace {

// Starts from TARN_SERVER at the first use. An unset variable and an empty one both give an empty
// string, which ServerUrl() takes as no server set.
std::string& UrlSetting() {
  static std::string url = [] {
    const char* env = std::getenv("TARN_SERVER");
    return std::string(env && *env ? env : "");
  }();
  return url;
}

std::function<std::string()>& DefaultServer() {
  static std::function<std::string()> start;
  return start;
}

// Not owned: whoever installs a client keeps it alive until another, or null, is installed.
Multiplayer* installed = nullptr;
net::MultiplayerClient* processClient = nullptr;  // made on the first use without an installed one

// Delivers the multiplayer client's events in the engine's network phase.
class MultiplayerFrameService final : public FrameService {
 public:
  // The service is looked up at each call, so a newly installed client is served without a new
  // hook.
  void Service() override { MultiplayerService().Service(); }
  void OnApplicationPause(bool paused) override { MultiplayerService().OnApplicationPause(paused); }
};

MultiplayerFrameService& FrameHook() {
  static MultiplayerFrameService hook;
  return hook;
}

// A chat client that the engine services every frame as long as it lives.
class FramedChatClient final : public ChatClient, public FrameService {
 public:
  // The empty address is a placeholder that Connect fills in. The waker gets the main loop to run,
  // so that Service() soon polls what the I/O thread received.
  explicit FramedChatClient(ChatListener& listener)
      : client_(listener, "", SettingsStore(), [] { WakeMainLoop(); }) {
    AddFrameService(this);
  }
  // The engine holds a pointer to this object. It is taken back before client_ is destroyed, as
  // members go after the destructor's body.
  ~FramedChatClient() override { RemoveFrameService(this); }

  void SetRegion(std::string_view region) override { client_.SetRegion(region); }
  bool Connect(std::string_view appId, std::string_view appVersion,
               std::string_view userId) override {
    // Looked up here and not at construction, because the address may change between connects.
    client_.SetServerUrl(net::ServerUrl());
    return client_.Connect(appId, appVersion, userId);
  }
  void Service() override { client_.Service(); }
  void Disconnect() override { client_.Disconnect(); }
  ChatState State() const override { return client_.State(); }
  bool CanChat() const override { return client_.CanChat(); }
  const std::string& UserId() const override { return client_.UserId(); }
  bool Subscribe(const std::vector<std::string>& channels) override {
    return client_.Subscribe(channels);
  }
  bool Unsubscribe(const std::vector<std::string>& channels) override {
    return client_.Unsubscribe(channels);
  }
  bool Publish(std::string_view channel, const Json& message) override {
    return client_.Publish(channel, message);
  }
  bool AddFriends(const std::vector<std::string>& users) override {
    return client_.AddFriends(users);
  }
  bool SetOnlineStatus(int status) override { return client_.SetOnlineStatus(status); }
  bool SetOnlineStatus(int status, const Json& message) override {
    return client_.SetOnlineStatus(status, message);
  }
  bool SendPrivateMessage(std::string_view target, const Json& message) override {
    return client_.SendPrivateMessage(target, message);
  }

 private:
  net::ChatClientImpl client_;
};

}  // namespace

Multiplayer& MultiplayerService() {
  // While a client is installed, the process's own one is not built.
  if (installed) return *installed;
  // Runs once, at the first use without an installed client. The address is left empty because the
  // source is asked at connect, and NetObjects listens from the start so that it misses no room
  // event.
  static net::MultiplayerClient* fallback = [] {
    static net::MultiplayerClient client("", [] { WakeMainLoop(); });
    client.SetServerUrlSource([] { return net::ServerUrl(); });
    client.SetBackgroundScale(engine::EnvironmentNumber("TARN_KEEPALIVE_SCALE", 1, 0.001, 1000));
    client.AddListener(&net::NetObjects::Instance());
    AddFrameService(&FrameHook());
    processClient = &client;
    return &client;
  }();
  return *fallback;
}

void InstallMultiplayer(Multiplayer* client) {
  // Moves NetObjects from the old installed client to the new one. Passing null goes back to the
  // process's client, which keeps its own registration.
  if (installed) installed->RemoveListener(&net::NetObjects::Instance());
  installed = client;
  if (installed) {
    installed->AddListener(&net::NetObjects::Instance());
    AddFrameService(&FrameHook());
  }
}

std::unique_ptr<ChatClient> CreateChatClient(ChatListener& listener) {
  return std::make_unique<FramedChatClient>(listener);
}

namespace net {

void SetServerUrl(std::string url) {
  // Setting an empty address makes ServerUrl() ask the default server again.
  UrlSetting() = std::move(url);
}
std::string ServerUrl() {
  if (!UrlSetting().empty()) return UrlSetting();
  // Asked again at every connect: the default server may have gone with the window serving it.
  if (DefaultServer())
    if (std::string url = DefaultServer()(); !url.empty()) return url;
  // Reached when no default server is set or it answered with an empty address.
  return "ws://127.0.0.1:7350";
}

void SetDefaultServer(std::function<std::string()> start) {
  DefaultServer() = std::move(start);
}

void AttachToEngine() {
  // The first use also adds the hook. The line below matters when the client already exists and
  // the engine is new, as the client's set-up does not run twice.
  MultiplayerService();
  AddFrameService(&FrameHook());
}

void StopNetwork() {
  // Tests the pointer and not MultiplayerService(), which would make a client just to stop it.
  if (processClient) processClient->Stop();
}

}  // namespace net
}  // namespace tarn

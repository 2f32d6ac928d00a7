// tarn in the browser: the game on the page's canvas. The page's address may choose the first
// scene and the seed as the desktop's flags do (index.html?scene=MainMenu&seed=7), and hold the
// game still until a script runs (&hold=1).
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/storage.h"
#include "runtime/engine/engine.h"
#include "runtime/engine/services.h"
#include "runtime/headless/number.h"
#include "runtime/net/engine/online.h"
#include "runtime/web/browser_bridge.h"
#include "runtime/web/browser_loop.h"
#include "runtime/web/browser_store.h"
#include "scenes/register.h"

namespace {

// The value of name in the page address's query, or "".
std::string QueryValue(const char* name) {
  const std::unique_ptr<char, decltype(&std::free)> value(tarn_web_query(name), &std::free);
  return value ? std::string(value.get()) : std::string();
}

}  // namespace

int main() {
  using namespace tarn;
  static engine::Engine engine;
  static web::BrowserStore store;
  std::string why;
  const std::string seed = QueryValue("seed");
  const std::optional<int64_t> fixed =
      seed.empty() ? std::nullopt : headless::ParseWhole(seed, 0, UINT32_MAX, why);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  engine.Seed(fixed ? static_cast<uint32_t>(*fixed) : static_cast<uint32_t>(now.count()));
  // The packaged assets (index.html's tarn.data); the game's own files stay for the page's life.
  engine::SetResourceRoots({"/assets"});
  mkdir("/data", 0755);
  SetPersistentDataPath("/data");
  InstallSettingsStore(&store);
  const std::unique_ptr<char, decltype(&std::free)> server(tarn_web_server_url(), &std::free);
  net::SetServerUrl(server.get());

  scenes::RegisterGameScenes();
  std::string scene = QueryValue("scene");
  if (!scene.empty() && !IsSceneRegistered(scene)) {
    engine::LogLine("tarn: no scene \"" + scene + "\"; starting with the splash screen");
    scene.clear();
  }
  web::RunInBrowser(engine, scene.empty() ? "Splash" : scene, QueryValue("hold") == "1");
  return 0;
}

/*
 * Turns the command line into a running game: it checks the options, sets up the engine, storage
 * and server address, registers the scenes, then hands control to the demo, the script driver or
 * the desktop loop. Order matters, because the services are local objects of Launch that are
 * installed by pointer and taken out again after a run, before they go out of scope. A bad option,
 * script path or scene name ends with status 2 before a scene starts.
 */
#include "app/launch.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/help.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/storage.h"
#include "runtime/engine/engine.h"
#include "runtime/engine/environment.h"
#include "runtime/engine/services.h"
#include "runtime/headless/headless_device.h"
#include "runtime/headless/number.h"
#include "runtime/headless/recording_audio.h"
#include "runtime/headless/script_driver.h"
#include "runtime/net/engine/online.h"
#include "runtime/sdl/desktop.h"
#include "runtime/storage/sqlite_store.h"

namespace tarn::app {
namespace {

// Launch registers this scene itself, with a body that does nothing. The demo runs on it, and it
// stands in when the game registers no Splash.
constexpr const char* kEmptyScene = "Empty";
constexpr const char* kFirstScene = "Splash";
// Seconds of real time: the pause sleeps, while the demo's frames run on the virtual clock.
constexpr double kDemoMovePause = 0.25;

// An empty variable counts as unset, so an empty XDG_DATA_HOME falls through to HOME. With
// HOME=/home/player the result is /home/player/.local/share/tarn; with neither, a folder relative
// to the current directory.
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return (std::filesystem::path(xdg) / "tarn").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (std::filesystem::path(home) / ".local" / "share" / "tarn").string();
  return ".tarn-data";
}

// Reads the whole file at once, so Launch can turn down a bad path before the engine exists. On
// failure source stays untouched and error is set.
bool ReadScript(const std::string& path, std::string& source, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the script " + path + " (does the file exist?)";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  source = text.str();
  return true;
}

// Declared after the engine, it goes first: no I/O thread may wake an engine being destroyed.
struct NetworkStopper {
  ~NetworkStopper() { net::StopNetwork(); }
};

}  // namespace

// One reason is enough for no pause: --fast at a terminal gives 0, and so does a pipe without
// --fast. A terminal without --fast gives 0.25.
double DemoPauseSeconds(bool fast, bool outputIsTerminal) {
  return fast || !outputIsTerminal ? 0 : kDemoMovePause;
}

// The loop checks each option by itself; combinations are checked after it, so the order on the
// command line does not matter: --demo --headless is as good as --headless --demo. When an option
// with a value is repeated, the last value wins.
std::optional<LaunchOptions> ParseOptions(const std::vector<std::string>& args,
                                          std::string& error) {
  LaunchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    // Bound to the option's own element, so messages still name the option after value() has moved
    // i on.
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it as an
    // option. An empty value is refused, which lets an empty string in LaunchOptions mean "not
    // given".
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string text;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--demo") {
      o.demo = true;
    } else if (a == "--fast") {
      o.fast = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a == "--no-network") {
      o.noNetwork = true;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--server") {
      if (!value(o.server)) return std::nullopt;
      if (o.server.rfind("ws://", 0) != 0) {
        error = "--server needs an address ws://HOST:PORT, not \"" + o.server + "\"";
        return std::nullopt;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--seed" || a == "--screenshot-after") {
      if (!value(text)) return std::nullopt;
      std::string why;
      // The limits are those of the field types, so the casts below keep the number: up to
      // 4294967295 for the seed, 2147483647 for the frames.
      const int64_t most = a == "--seed" ? UINT32_MAX : INT32_MAX;
      const std::optional<int64_t> n = headless::ParseWhole(text, 0, most, why);
      if (!n) {
        error = a + " needs a whole number, not \"" + text + "\": " + why;
        return std::nullopt;
      }
      if (a == "--seed")
        o.seed = static_cast<uint32_t>(*n);
      else
        o.screenshotFrames = static_cast<int>(*n);
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  if (!o.script.empty() && !o.headless) {
    error = "--script needs --headless";
    return std::nullopt;
  }
  if (o.demo && (!o.headless || !o.script.empty())) {
    error = "--demo needs --headless and no --script";
    return std::nullopt;
  }
  if (o.fast && !o.demo) {
    error = "--fast needs --demo";
    return std::nullopt;
  }
  if (o.realtime && !o.headless) {
    error = "--realtime needs --headless";
    return std::nullopt;
  }
  return o;
}

int Launch(int argc, char** argv, const std::function<void()>& registerScenes,
           const DemoRunner& demo, const LocalServerStarter& localServer) {
  std::string error;
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Looked for before parsing, so help wins even beside a mistake: tarn --bogus --help prints the
  // help and returns 0.
  if (std::ranges::any_of(args, [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    engine::Engine engine;
    registerScenes();
    std::cout << Help(engine.SceneNames());
    return 0;
  }
  const std::optional<LaunchOptions> options = ParseOptions(args, error);
  if (!options) {
    std::cerr << "tarn: " << error << "\n" << Usage();
    return 2;
  }
  // A script on standard input runs line by line as it arrives (ScriptDriver::RunStream).
  std::string source;
  if (!options->script.empty() && options->script != "-" &&
      !ReadScript(options->script, source, error)) {
    std::cerr << "tarn: " << error << "\n";
    return 2;
  }

  engine::SetDebugLogEnabled(options->verbose);
  engine::Engine engine;
  const NetworkStopper networkStopsFirst;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The clock's count is cut to its low 32 bits. The option is tested for presence, not for zero,
  // so --seed 0 is a seed like another.
  engine.Seed(options->seed ? *options->seed : static_cast<uint32_t>(now.count()));
  engine::SetResourceRoots(engine::DefaultResourceRoots(argv[0]));

  const std::string dataDir = options->dataDir.empty() ? DefaultDataDir() : options->dataDir;
  storage::SqliteStore store(dataDir);
  InstallSettingsStore(&store);
  SetPersistentDataPath(dataDir);
  // A given address wins. Otherwise a callback is set instead of an address, so no server is
  // looked for or started at this point; it holds copies of the starter and the folder because it
  // is called later.
  if (!options->server.empty())
    net::SetServerUrl(options->server);
  else if (localServer)
    net::SetDefaultServer([localServer, dataDir] { return localServer(dataDir); });

  RegisterScene(kEmptyScene, [] {});
  registerScenes();
  std::string first = options->scene;
  // The fallback to the empty scene holds just for a start without --scene; a name given there has
  // to be registered or the check below refuses it.
  if (first.empty()) first = IsSceneRegistered(kFirstScene) ? kFirstScene : kEmptyScene;
  if (!IsSceneRegistered(first)) {
    std::vector<std::string> names = engine.SceneNames();
    // The message leaves out Launch's own scene, although --scene Empty passes the check above.
    std::erase(names, kEmptyScene);
    std::cerr << "tarn: " << UnknownSceneMessage(first, names) << "\n";
    return 2;
  }

  if (options->headless) {
    headless::RecordingAudio audio;
    headless::HeadlessDevice device(!options->noNetwork);
    InstallAudio(&audio);
    InstallDevice(&device);
    if (options->demo) {
      if (!demo) {
        std::cerr << "tarn: this build has no demonstration match; try --headless --script FILE\n";
        return 3;
      }
      // The demo ignores the scene chosen with --scene, though a wrong name has already ended the
      // run above.
      engine.StartScene(kEmptyScene);
      const double pause = DemoPauseSeconds(options->fast, isatty(STDOUT_FILENO) == 1);
      const int status = demo([&] { engine.Frame(1.0 / 60.0); },
                              [pause] {
                                // Flushed before the sleep, so the move just printed can be seen
                                // during the pause instead of waiting in the buffer.
                                std::cout.flush();
                                std::this_thread::sleep_for(std::chrono::duration<double>(pause));
                              },
                              std::cout);
      // audio and device live in this block, so they are taken out before it ends.
      InstallAudio(nullptr);
      InstallDevice(nullptr);
      InstallSettingsStore(nullptr);
      return status;
    }
    engine.StartScene(first);
    headless::ScriptDriver driver({engine, audio, device, options->realtime, std::cout, std::cerr});
    // For "-" the driver reads descriptor 0 itself; otherwise it gets the text read earlier, which
    // is empty without --script.
    const int status =
        options->script == "-"
            ? driver.RunStream(0, "stdin")
            : driver.Run(source, options->script.empty() ? "(no script)" : options->script);
    InstallAudio(nullptr);
    InstallDevice(nullptr);
    InstallSettingsStore(nullptr);
    return status;
  }

  std::string why;
  // Asked after the headless branch has returned, so a headless run needs no display.
  if (!sdl::DisplayAvailable(why)) {
    std::cerr << "tarn: no display (" << why << "); run with --headless, or under a desktop\n";
    return 3;
  }
  sdl::DesktopOptions desktop;
  desktop.networkReachable = !options->noNetwork;
  desktop.soundsFolder = engine::ResourceFolder("sounds");
  desktop.screenshotPath = options->screenshot;
  desktop.screenshotAfterFrames = options->screenshotFrames;
  // The window in points (the default is a phone's shape); the canvas fits inside whatever size.
  desktop.windowWidth = static_cast<int>(
      engine::EnvironmentNumber("TARN_WINDOW_WIDTH", desktop.windowWidth, 180, 8192));
  desktop.windowHeight = static_cast<int>(
      engine::EnvironmentNumber("TARN_WINDOW_HEIGHT", desktop.windowHeight, 320, 8192));
  engine.StartScene(first);
  const int status = sdl::RunDesktop(engine, desktop);
  InstallSettingsStore(nullptr);
  return status;
}

}  // namespace tarn::app

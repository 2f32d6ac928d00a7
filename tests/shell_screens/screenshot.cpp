// tarn-screenshot: plays a script headless (as `tarn --headless` would), then draws the screen it
// reached in a real window and writes the canvas as a PNG. scripts/screenshots makes the pictures
// of docs/screenshots/ with it, one state of the game per script.
//
//   tarn-screenshot --scene NAME --script FILE --out FILE.png [--data-dir DIR]
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/storage.h"
#include "runtime/engine/engine.h"
#include "runtime/engine/services.h"
#include "runtime/headless/headless_device.h"
#include "runtime/headless/recording_audio.h"
#include "runtime/headless/script_driver.h"
#include "runtime/sdl/desktop_window.h"
#include "runtime/storage/sqlite_store.h"
#include "runtime/ui/ui_system.h"
#include "scenes/register.h"

namespace {

// The canvas at three quarters of its size fits a 1280 x 1024 screen.
constexpr int kWidth = 540, kHeight = 960;

int Usage() {
  std::cerr
      << "usage: tarn-screenshot --scene NAME --script FILE --out FILE.png [--data-dir DIR]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scene, scriptPath, out, dataDir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--scene")
      scene = value;
    else if (flag == "--script")
      scriptPath = value;
    else if (flag == "--out")
      out = value;
    else if (flag == "--data-dir")
      dataDir = value;
    else
      return Usage();
  }
  if (scene.empty() || scriptPath.empty() || out.empty() || argc % 2 == 0) return Usage();
  std::ifstream in(scriptPath);
  if (!in) {
    std::cerr << "tarn-screenshot: cannot read " << scriptPath << "\n";
    return 2;
  }
  std::ostringstream source;
  source << in.rdbuf();
  if (dataDir.empty()) {
    dataDir =
        (std::filesystem::temp_directory_path() / ("tarn-screenshot-" + std::to_string(::getpid())))
            .string();
    std::filesystem::remove_all(dataDir);
  }

  using namespace tarn;
  engine::Engine engine;
  engine.Seed(1);
  engine::SetResourceRoots(engine::DefaultResourceRoots(argv[0]));
  storage::SqliteStore store(dataDir);
  InstallSettingsStore(&store);
  SetPersistentDataPath(dataDir);
  RegisterScene("Empty", [] {});
  scenes::RegisterGameScenes();
  if (!engine.StartScene(scene)) {
    std::cerr << "tarn-screenshot: no scene named " << scene << "\n";
    return 2;
  }
  headless::RecordingAudio audio;
  headless::HeadlessDevice device(true);
  InstallAudio(&audio);
  InstallDevice(&device);
  headless::ScriptDriver driver({engine, audio, device, false, std::cout, std::cerr});
  int status = driver.Run(source.str(), scriptPath);
  if (status == 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::cerr << "tarn-screenshot: no window system: " << SDL_GetError() << "\n";
      status = 1;
    } else {
      sdl::DesktopWindow window;
      std::string why;
      if (!window.Open("Tarn", kWidth, kHeight, why)) {
        std::cerr << "tarn-screenshot: " << why << "\n";
        status = 1;
      } else {
        window.Render(ui::UiSystem::Shared().CollectDrawList());
        if (!window.SaveCanvas(out, why)) {
          std::cerr << "tarn-screenshot: cannot write " << out << " (" << why << ")\n";
          status = 1;
        }
      }
    }
  }
  InstallAudio(nullptr);
  InstallDevice(nullptr);
  InstallSettingsStore(nullptr);
  return status;
}

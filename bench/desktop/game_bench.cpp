// The real game in a window, for run_game: a screen of the game reached by an automation script
// (headless, on the virtual clock, as tarn-screenshot does), then shown by the desktop runtime
// for a number of seconds; and the bare SDL windows measured beside it.
//
//   game_bench STATE SECONDS [WIDTHxHEIGHT]     (default 450x800)
//
//   menu            the main menu after the first start (privacy notice, name, avatar)
//   lobby           the online lobby, connected ($TARN_SERVER)
//   match-setup     the match scene's set-up screen, waiting for the player's choice
//   match-paused    a match of two players on one device, paused
//   match-turn      the same match running, the near side to move (its pieces pulse, its timer)
//   match-computer  the computer against itself, the whole board: pieces moving all the time
//   bare-idle       a bare SDL window and renderer that presents one cleared frame and waits
//   bare-animating  the same presenting a moving rectangle every 1/60 s
//   bare-copying    the same over a copy of a window-sized texture each frame, as the game's
//                   window draws the unchanged start of its draw list
//
// CPU, memory and presents are measured from outside (run_game, present_log.cpp).
#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/storage.h"
#include "runtime/engine/engine.h"
#include "runtime/engine/services.h"
#include "runtime/headless/headless_device.h"
#include "runtime/headless/recording_audio.h"
#include "runtime/headless/script_driver.h"
#include "runtime/net/engine/online.h"
#include "runtime/sdl/desktop.h"
#include "runtime/storage/sqlite_store.h"
#include "scenes/computer_match.h"
#include "scenes/register.h"

namespace {

struct Screen {
  const char* scene;
  const char* script;
};

const std::map<std::string, Screen>& Screens() {
  static const std::map<std::string, Screen> screens{
      {"menu",
       {"MainMenu",
        "frames 2\ntap m_PrivacyOkButton\nframes 2\ntap avatarNickNameScript/UserIcon_06/m_Bg\n"
        "type m_PlayerInput \"Ravi\"\ntap avatarNickNameScript/m_CloseButton\nwait 2.5\n"}},
      {"lobby",
       {"OnLineModeScene",
        "frames 1\nuntil active m_EnterNameScreen within 5\ntype m_PlayerInput \"Anna\"\n"
        "tap m_EnterNameScreen/m_OkButton\nuntil color m_MyChatStatus 0 1 0 1 within 600\n"
        "wait 1\n"}},
      {"match-setup", {"LudoInGame", "frames 2\n"}},
      {"match-paused",
       {"LudoInGame",
        "frames 2\ntap m_ModeScreen/m_GameMode0\ntap m_PlayButton\nwait 2\ntap m_PauseButton\n"
        "frames 2\n"}},
      {"match-turn",
       {"LudoInGame", "frames 2\ntap m_ModeScreen/m_GameMode0\ntap m_PlayButton\nwait 2\n"}},
      {"match-computer", {"LudoInGame", "frames 2\n"}},
  };
  return screens;
}

// Ends the run after its seconds of real time, paused or not.
class Quitter : public tarn::Component {
 public:
  float after = 0;
  void Start() override { StartCoroutine(QuitLater()); }

 private:
  tarn::Routine QuitLater() {
    co_await tarn::WaitForSecondsRealtime{after};
    tarn::CurrentDevice().Quit();
  }
};

bool ParseSize(const char* text, int& width, int& height) {
  return std::sscanf(text, "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

int Bare(bool animating, bool copying, double seconds, int width, int height) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
  SDL_Window* window =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
             : nullptr;
  if (!renderer) return 3;
  SDL_Texture* layer = copying ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, width, height)
                               : nullptr;
  if (copying && !layer) return 3;
  if (layer) SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_NONE);
  const Uint64 start = SDL_GetTicks64();
  const Uint64 end = start + static_cast<Uint64>(seconds * 1000);
  for (Uint64 frame = 0;; ++frame) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (layer) SDL_RenderCopy(renderer, layer, nullptr, nullptr);
    if (animating) {
      SDL_SetRenderDrawColor(renderer, 220, 80, 40, 255);
      const SDL_Rect moving{static_cast<int>(frame % static_cast<Uint64>(width)), height / 3, 60,
                            60};
      SDL_RenderFillRect(renderer, &moving);
    }
    SDL_RenderPresent(renderer);
    const Uint64 now = SDL_GetTicks64();
    if (now >= end) break;
    const Uint64 next = animating ? start + (frame + 1) * 1000 / 60 : end;
    for (SDL_Event event;
         SDL_WaitEventTimeout(&event, static_cast<int>(next - std::min(next, now)));)
      if (event.type == SDL_QUIT) return 0;
    while (animating && SDL_GetTicks64() < next) SDL_Delay(1);
    if (!animating) break;
  }
  if (!animating)
    while (SDL_GetTicks64() < end) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(end - SDL_GetTicks64())) &&
          event.type == SDL_QUIT)
        break;
    }
  if (layer) SDL_DestroyTexture(layer);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: game_bench menu|lobby|match-setup|match-paused|match-turn|match-computer|"
               "bare-idle|bare-animating|bare-copying SECONDS [WIDTHxHEIGHT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarn;
  if (argc < 3) return Usage();
  const std::string state = argv[1];
  const double seconds = std::strtod(argv[2], nullptr);
  int width = 450, height = 800;
  if (seconds <= 0 || (argc > 3 && !ParseSize(argv[3], width, height))) return Usage();
  if (state == "bare-idle" || state == "bare-animating" || state == "bare-copying")
    return Bare(state != "bare-idle", state == "bare-copying", seconds, width, height);
  const auto screen = Screens().find(state);
  if (screen == Screens().end()) return Usage();

  const auto dataDir =
      std::filesystem::temp_directory_path() / ("tarn-game-bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(dataDir);
  engine::Engine engine;
  engine.Seed(1);
  engine::SetResourceRoots(engine::DefaultResourceRoots(argv[0]));
  int status = 0;
  {
    storage::SqliteStore store(dataDir.string());
    InstallSettingsStore(&store);
    SetPersistentDataPath(dataDir.string());
    RegisterScene("Empty", [] {});
    scenes::RegisterGameScenes();
    if (state == "match-computer") scenes::PrepareComputerMatchFlags();
    if (!engine.StartScene(screen->second.scene)) return 1;
    {
      headless::RecordingAudio audio;
      headless::HeadlessDevice device(true);
      InstallAudio(&audio);
      InstallDevice(&device);
      headless::ScriptDriver driver({engine, audio, device, false, std::cout, std::cerr});
      status = driver.Run(screen->second.script, state);
      InstallAudio(nullptr);
      InstallDevice(nullptr);
    }
    if (status == 0 && state == "match-computer" && !scenes::StartComputerMatch({false, true, 0}))
      status = 1;
    std::string why;
    if (status == 0 && !sdl::DisplayAvailable(why)) {
      std::fprintf(stderr, "game_bench: no display (%s)\n", why.c_str());
      status = 3;
    }
    if (status == 0) {
      GameObject* quitter = CreateObject("Quitter");
      DontDestroyOnLoad(quitter);
      quitter->AddComponent<Quitter>()->after = static_cast<float>(seconds);
      sdl::DesktopOptions options;
      options.windowWidth = width;
      options.windowHeight = height;
      options.soundsFolder = engine::ResourceFolder("sounds");
      status = sdl::RunDesktop(engine, options);
    }
    InstallSettingsStore(nullptr);
  }
  net::StopNetwork();
  std::filesystem::remove_all(dataDir);
  return status;
}

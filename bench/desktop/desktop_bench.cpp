// The desktop runtime measured from outside (see run): how soon the first frame is on screen, and
// how little the loop costs when nothing moves.
//
//   desktop_bench first-frame [board|test]  prints the wall clock (ns since the epoch) once the
//                                           first frame has been presented, then quits
//   desktop_bench idle SECONDS [board|test] shows the scene, idle, for that long
//   desktop_bench busy SECONDS [board|test] the same with a frame asked for every frame, as while
//                                           something animates (the baseline of idle)
//   desktop_bench bare-first-frame          the floor of start-up: a bare SDL window and renderer
//                                           presenting one cleared frame
//   desktop_bench shot FILE.png [board|test] writes a screenshot of the scene
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board_scene.h"
#include "platform/device.h"
#include "runtime/engine/engine.h"
#include "runtime/engine/services.h"
#include "runtime/sdl/desktop.h"
#include "test_scene.h"

namespace {

long long RealtimeNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

class Quitter : public tarn::Component {
 public:
  float after = 0;
  bool busy = false;
  void Start() override {
    Invoke("Quit", after, [this] {
      std::printf("%.1f frames/s\n", frames / after);
      tarn::CurrentDevice().Quit();
    });
  }
  void Update() override {
    ++frames;
    if (busy) tarn::RequestFrame();
  }
  int frames = 0;
};

int BareFirstFrame() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450,
                                        800, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
             : nullptr;
  if (!renderer) return 3;
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  std::printf("%lld\n", RealtimeNanoseconds());
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: desktop_bench first-frame [board|test] | idle SECONDS [board|test] | "
               "busy SECONDS [board|test] | bare-first-frame | shot FILE.png [board|test]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarn;
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  if (mode == "bare-first-frame") return BareFirstFrame();
  const bool takesValue = mode == "idle" || mode == "busy" || mode == "shot";
  if (mode != "first-frame" && !(takesValue && argc >= 3)) return Usage();
  const int sceneArg = takesValue ? 3 : 2;
  const bool testScene = argc > sceneArg && std::string(argv[sceneArg]) == "test";

  engine::Engine engine;
  std::string sceneName;
  if (testScene) {
    test::UseWindowFixtures();
    sceneName = test::kWindowTestScene;
  } else {
    engine::SetResourceRoots(engine::DefaultResourceRoots(argv[0]));
    sceneName = bench::kBoardScene;
  }
  auto extend = [&] {
    if (mode == "first-frame") {
      // The second frame starts only once the first has been drawn and presented.
      CreateObject("Probe")->AddComponent<test::FrameProbe>()->step = [](int frame) {
        if (frame != 2) return;
        std::printf("%lld\n", RealtimeNanoseconds());
        std::fflush(stdout);
        CurrentDevice().Quit();
      };
    } else if (mode == "idle" || mode == "busy") {
      auto* quitter = CreateObject("Quitter")->AddComponent<Quitter>();
      quitter->after = std::strtof(argv[2], nullptr);
      quitter->busy = mode == "busy";
    }
  };
  if (testScene)
    test::RegisterWindowTestScene(extend);
  else
    bench::RegisterBoardScene(extend);
  if (!engine.StartScene(sceneName)) return 1;
  std::string why;
  if (!sdl::DisplayAvailable(why)) {
    std::fprintf(stderr, "desktop_bench: no display (%s)\n", why.c_str());
    return 3;
  }
  sdl::DesktopOptions options;
  options.soundsFolder = TARN_BENCH_SOUNDS;  // loaded at start, as the game's own are
  if (mode == "shot") {
    options.screenshotPath = argv[2];
    options.screenshotAfterFrames = 2;
  }
  return sdl::RunDesktop(engine, options);
}

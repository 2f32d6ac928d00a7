// The desktop runtime measured from outside (see run): how soon the first frame is on screen, and
// how little the loop costs when nothing moves.
//
//   desktop_bench first-frame [board|test]  prints the wall clock (ns since the epoch) once the
//                                           first frame has been presented, then quits
//   desktop_bench idle SECONDS [board|test] shows the scene, idle, for that long
//   desktop_bench shot FILE.png [board|test] writes a screenshot of the scene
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
  void Start() override {
    Invoke("Quit", after, [] { tarn::CurrentDevice().Quit(); });
  }
};

int Usage() {
  std::fprintf(stderr,
               "usage: desktop_bench first-frame [board|test] | idle SECONDS [board|test] | "
               "shot FILE.png [board|test]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarn;
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  const bool takesValue = mode == "idle" || mode == "shot";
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
    } else if (mode == "idle") {
      CreateObject("Quitter")->AddComponent<Quitter>()->after = std::strtof(argv[2], nullptr);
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

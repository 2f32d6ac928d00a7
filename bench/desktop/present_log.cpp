// Preloaded into a program under measurement (LD_PRELOAD), it notes the wall-clock time of every
// SDL_RenderPresent, so that presents are counted the same way in the game and in a bare SDL
// window, with nothing added to either.
//   PRESENT_LOG=FILE        the times (seconds since the epoch, one a line): the first as soon as
//                           it happens (the window is up), all of them at exit
//   PRESENT_LOG_FIRST=1     ends the process at once after the first present (start-up time)
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

struct SDL_Renderer;

namespace {

std::vector<double>& Times() {
  static std::vector<double> times;
  return times;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Write() {
  const char* path = std::getenv("PRESENT_LOG");
  if (!path) return;
  if (FILE* out = std::fopen(path, "w")) {
    for (double t : Times()) std::fprintf(out, "%.6f\n", t);
    std::fclose(out);
  }
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const auto real = [] {
    Times().reserve(1 << 16);  // made before Write is registered, so it outlives Write at exit
    std::atexit(Write);
    return reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  }();
  real(renderer);
  Times().push_back(Now());
  if (Times().size() == 1) Write();
  if (const char* first = std::getenv("PRESENT_LOG_FIRST"); first && *first == '1') {
    Write();
    _exit(0);
  }
}

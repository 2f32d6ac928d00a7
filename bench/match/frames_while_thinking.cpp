// Frame times of the match while the computer thinks: the match scene runs in real time (frames
// paced at 60 a second, the engine told that they follow the wall clock), Hard against Hard, so
// that every move's search runs on its worker thread with the game's budget. Prints how long the
// frames took while a search was under way, and, as the baseline, the frames while none was.
// Usage: frames_while_thinking [MOVES] (default 12; about 2.4 s of match a move).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/storage.h"
#include "runtime/engine/engine.h"
#include "runtime/engine/services.h"
#include "runtime/headless/recording_audio.h"
#include "runtime/storage/sqlite_store.h"
#include "scenes/common.h"
#include "scenes/computer_match.h"
#include "scenes/ludo_in_game.h"
#include "shell/settings.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;

struct Summary {
  std::vector<double> ms;
  void Print(const char* what) const {
    if (ms.empty()) return;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted[static_cast<size_t>(q * (sorted.size() - 1))]; };
    std::printf("%s: %zu frames, median %.3f ms, p99 %.3f ms, max %.3f ms, over 16 ms: %zu\n", what,
                sorted.size(), at(0.5), at(0.99), sorted.back(),
                static_cast<size_t>(
                    std::count_if(sorted.begin(), sorted.end(), [](double m) { return m > 16; })));
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace tarn;
  const int moves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
  const auto dir = std::filesystem::temp_directory_path() / "tarn-frames-while-thinking";
  std::filesystem::remove_all(dir);
  storage::SqliteStore store(dir.string());
  InstallSettingsStore(&store);
  headless::RecordingAudio audio;
  InstallAudio(&audio);
  engine::SetResourceRoots(engine::DefaultResourceRoots(""));

  engine::Engine engine;
  engine.Seed(1);
  engine.SetFollowsWallClock(true);
  scenes::RegisterLongLivedTemplates();
  scenes::RegisterLudoInGame();
  scenes::PrepareComputerMatchFlags();
  Settings::get().SetComputerLevel(rules::Level::kHard);
  engine.StartScene("LudoInGame");
  engine.Frame(kFrame);
  InGameManagerScript* manager = scenes::StartComputerMatch({false, true, 0});
  if (!manager || !manager->computerSearch) {
    std::fprintf(stderr, "frames_while_thinking: no computer match with a search\n");
    return 1;
  }
  scenes::MoveLog log(*manager);
  Summary thinking, idle;
  auto next = Clock::now();
  while (log.Moves() < moves && !scenes::MatchIsOver(*manager)) {
    const bool searching = manager->computerSearch->Pending() && !manager->computerSearch->Done();
    const auto begin = Clock::now();
    engine.Frame(kFrame);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    (searching ? thinking : idle).ms.push_back(ms);
    log.Poll();
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
  std::printf("%d moves of Hard against Hard, 16 pieces on the whole board\n", log.Moves());
  thinking.Print("while a search runs");
  idle.Print("no search (baseline)");
  InstallAudio(nullptr);
  InstallSettingsStore(nullptr);
  return 0;
}

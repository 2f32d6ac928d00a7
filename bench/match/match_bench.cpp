// The match headless: whole matches of the computer against itself on the virtual clock
// (matches per second of CPU), and the CPU cost of one move choice of the computer. Baselines:
// as many frames of an empty scene as a match takes, and one board-wide reset of highlights.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "board/board_walk.h"
#include "board/kelv_goti_script.h"
#include "platform/audio.h"
#include "platform/storage.h"
#include "runtime/engine/engine.h"
#include "runtime/engine/services.h"
#include "runtime/headless/recording_audio.h"
#include "runtime/storage/sqlite_store.h"
#include "scenes/common.h"
#include "scenes/computer_match.h"
#include "scenes/ludo_in_game.h"

namespace tarn {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The store, the resources and a silent audio device, once for the process.
void ProcessSetUp() {
  static const bool done = [] {
    const auto dir = std::filesystem::temp_directory_path() / "tarn-match-bench";
    std::filesystem::remove_all(dir);
    static storage::SqliteStore store(dir.string());
    InstallSettingsStore(&store);
    static headless::RecordingAudio audio;
    InstallAudio(&audio);
    engine::SetResourceRoots(engine::DefaultResourceRoots(""));
    return true;
  }();
  (void)done;
}

// A fresh engine with the match scene loaded and a computer match started on it.
struct Match {
  engine::Engine engine;
  InGameManagerScript* manager = nullptr;

  Match(const scenes::MatchSetup& setup, uint32_t seed) {
    engine.Seed(seed);
    scenes::RegisterLongLivedTemplates();
    scenes::RegisterLudoInGame();
    scenes::PrepareComputerMatchFlags();
    engine.StartScene("LudoInGame");
    engine.Frame(kFrame);
    manager = scenes::StartComputerMatch(setup);
  }
  // Frames until the results show.
  int64_t Play() {
    int64_t frames = 0;
    while (!scenes::MatchIsOver(*manager) && frames < 60 * 60 * 60) {
      engine.Frame(kFrame);
      ++frames;
    }
    return frames;
  }
};

void WholeMatches(benchmark::State& state) {
  ProcessSetUp();
  const scenes::MatchSetup setup{state.range(0) == 1, true, static_cast<int>(state.range(1))};
  uint32_t seed = 1;
  int64_t frames = 0, matches = 0;
  for (auto _ : state) {
    Match match(setup, seed++);
    frames += match.Play();
    ++matches;
  }
  state.SetItemsProcessed(matches);
  state.counters["frames_per_match"] = static_cast<double>(frames) / static_cast<double>(matches);
  state.counters["matches_per_s"] =
      benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate);
  state.SetLabel(scenes::DescribeMatch(setup));
}
BENCHMARK(WholeMatches)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"tigerGoat", "layout"})
    ->Unit(benchmark::kMillisecond);

// The floor of a match: the same number of frames of an empty scene (the engine's own cost).
void EmptySceneFrames(benchmark::State& state) {
  engine::Engine engine;
  RegisterScene("Empty", [] {});
  engine.StartScene("Empty");
  for (auto _ : state)
    for (int64_t i = 0; i < state.range(0); ++i) engine.Frame(kFrame);
  state.SetLabel("frames of a match, no scene");
}
BENCHMARK(EmptySceneFrames)->Arg(8000)->Unit(benchmark::kMillisecond);

// One move choice of the computer on a full board of the sixteen-pieces game: the candidates
// with their captures, a weighted random piece, its selection (moves, highlights, ring) and a
// destination, as the computer's routine makes them between its waits.
void ComputerMoveChoice(benchmark::State& state) {
  ProcessSetUp();
  Match match({false, true, 0}, 1);
  Kelv_PlayerScript& side = *match.manager->youPlayer;
  match.engine.Frame(kFrame);  // the first turn has started
  for (auto _ : state) {
    match.manager->HideAllLineAndVertexActived();
    std::vector<Ref<GameObject>> kills;
    const std::vector<Ref<GameObject>> moves = side.CollectMoves(true, &kills);
    const auto& pool = kills.empty() ? moves : kills;
    GameObject* from =
        pool[static_cast<size_t>(Random::Range(0, static_cast<int>(pool.size())))].get();
    Kelv_GotiScript* piece = PieceOn(from);
    piece->isSelected = false;
    side.goVertexFrom = nullptr;
    piece->CheckIsGotiMoveAndActiveForNormalMode(piece->gotu->gameObject(), false);
    benchmark::DoNotOptimize(side.listOfNextVertex[static_cast<size_t>(
        Random::Range(0, static_cast<int>(side.listOfNextVertex.size())))]);
  }
  state.SetLabel("full board, the near side to move");
}
BENCHMARK(ComputerMoveChoice);

// The floor of a move choice: the board-wide reset of highlights alone.
void ResetHighlights(benchmark::State& state) {
  ProcessSetUp();
  Match match({false, true, 0}, 1);
  for (auto _ : state) match.manager->HideAllLineAndVertexActived();
}
BENCHMARK(ResetHighlights);

}  // namespace
}  // namespace tarn

BENCHMARK_MAIN();

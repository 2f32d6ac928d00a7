// Perft on the whole board, sixteen pieces, local rules, one thread: leaves per second of the
// whole walk; of the last turn alone (counting the moves of the positions one turn short of the
// leaves); and, as baselines in the same run, an empty loop over those same positions and a walk
// that plays every last move out instead of counting it.
#include <benchmark/benchmark.h>

#include <vector>

#include "rules/moves.h"
#include "rules/perft.h"

namespace tarn::rules {
namespace {

constexpr Variant kWholeBoard{RuleSet::kSixteen, 0, kNear, Captures::kChain};

void Collect(Position& position, int depth, std::vector<Position>& out) {
  if (depth == 0) {
    out.push_back(position);
    return;
  }
  MoveList moves;
  GenerateMoves(position, moves);
  for (const Move& move : moves) {
    MakeMove(position, move);
    Collect(position, depth - 1, out);
    UnmakeMove(position, move);
  }
}

// The positions after five turns, whose moves are the 1 214 350 leaves of depth 6.
const std::vector<Position>& Frontier() {
  static const std::vector<Position> positions = [] {
    std::vector<Position> out;
    Position start = StartPosition(kWholeBoard);
    Collect(start, 5, out);
    return out;
  }();
  return positions;
}

std::uint64_t PlayedOutPerft(Position& position, int depth) {
  if (depth == 0) return 1;
  MoveList moves;
  GenerateMoves(position, moves);
  std::uint64_t leaves = 0;
  for (const Move& move : moves) {
    MakeMove(position, move);
    leaves += PlayedOutPerft(position, depth - 1);
    UnmakeMove(position, move);
  }
  return leaves;
}

void SetLeafRate(benchmark::State& state, std::uint64_t leavesPerIteration) {
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leavesPerIteration),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Perft(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  Position position = StartPosition(kWholeBoard);
  std::uint64_t leaves = 0;
  for (auto _ : state) benchmark::DoNotOptimize(leaves = Perft(position, depth));
  SetLeafRate(state, leaves);
}
BENCHMARK(BM_Perft)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_PerftPlayingTheLastTurn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  Position position = StartPosition(kWholeBoard);
  std::uint64_t leaves = 0;
  for (auto _ : state) benchmark::DoNotOptimize(leaves = PlayedOutPerft(position, depth));
  SetLeafRate(state, leaves);
}
BENCHMARK(BM_PerftPlayingTheLastTurn)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_CountLastTurn(benchmark::State& state) {
  const std::vector<Position>& positions = Frontier();
  std::uint64_t leaves = 0;
  for (auto _ : state) {
    leaves = 0;
    for (const Position& p : positions) leaves += static_cast<std::uint64_t>(CountMoves(p));
    benchmark::DoNotOptimize(leaves);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions.size()));
  SetLeafRate(state, leaves);
}
BENCHMARK(BM_CountLastTurn)->Unit(benchmark::kMillisecond);

// The floor: reading the same positions and doing nothing with them.
void BM_EmptyLoopOverTheSamePositions(benchmark::State& state) {
  const std::vector<Position>& positions = Frontier();
  for (auto _ : state)
    for (const Position& p : positions) benchmark::DoNotOptimize(p.pieces);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions.size()));
}
BENCHMARK(BM_EmptyLoopOverTheSamePositions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarn::rules

BENCHMARK_MAIN();

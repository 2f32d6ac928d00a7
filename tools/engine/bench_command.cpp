// tarn-engine bench: search speed on a fixed set of positions of every rule set and layout, with
// the bare walk of the same positions' moves as its baseline in the same run.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "options.h"
#include "rules/computer.h"
#include "rules/moves.h"
#include "rules/perft.h"

namespace tarn::engine_tool {
namespace {

// Measures how many nodes the searcher visits per second over both rule sets and all layouts, next
// to a plain perft walk. For each variant RunBench takes the positions from BenchPositions,
// searches each one, then walks the same ones with Perft. It prints a line per variant and adds
// nodes and seconds to running totals, from which the two closing rates come.
constexpr const char* kUsage =
    "usage: tarn-engine bench [--nodes N]\n"
    "Searches the start position and the positions after 8 and 16 turns of a fixed game of\n"
    "Easy against Easy, for both rule sets on every layout, N nodes each (default 500000) with a\n"
    "fresh search, and prints the nodes searched per second. The baseline, in the same run, is\n"
    "perft of the same positions six turns deep: the speed of the rules engine alone.\n";

int Fail(const std::string& message) {
  return engine_tool::Fail("bench", message);
}

// Plays one game of Easy moves from a generator with a fixed seed and keeps the positions at turns
// 0, 8 and 16. A game that runs out of moves sooner gives fewer, but the start is always among
// them, so the caller can divide by the count.
std::vector<rules::Position> BenchPositions(const rules::Variant& variant) {
  std::vector<rules::Position> positions;
  rules::Position position = rules::StartPosition(variant);
  rules::Random random(1);
  for (int turn = 0; turn <= 16; ++turn) {
    // The position is stored before the move is made, so turn 0 gives the untouched start. The
    // move made after turn 16 changes only the local copy.
    if (turn % 8 == 0) positions.push_back(position);
    const auto move = rules::EasyMove(position, random);
    if (!move) break;
    rules::MakeMove(position, *move);
  }
  return positions;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int RunBench(std::span<const std::string_view> args) {
  const Options options = ParseOptions(args, {"nodes"}, {});
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!options.error.empty()) return Fail(options.error);
  // The default applies when --nodes is absent; a given value must be at least 1000.
  int nodes = 500000;
  if (options.values.contains("nodes")) {
    const auto parsed = ParseNumber(options.values.at("nodes"), 1000, 2'000'000'000);
    if (!parsed) return Fail("--nodes is a number from 1000 to 2000000000");
    nodes = *parsed;
  }

  double searchSeconds = 0, walkSeconds = 0;
  std::uint64_t searched = 0, walked = 0;
  for (rules::RuleSet ruleSet : {rules::RuleSet::kSixteen, rules::RuleSet::kTigerGoat})
    for (int layout = 0; layout < rules::kLayoutCount; ++layout) {
      const rules::Variant variant{ruleSet, layout, rules::kNear, rules::Captures::kChain};
      std::uint64_t variantNodes = 0;
      int depths = 0;
      const auto begin = std::chrono::steady_clock::now();
      std::vector<rules::Position> positions = BenchPositions(variant);
      for (const rules::Position& position : positions) {
        // A new searcher for each position keeps anything learned in one search from speeding up
        // the next.
        rules::Searcher searcher;
        rules::SearchLimits limits;
        limits.nodes = static_cast<std::uint64_t>(nodes);
        const rules::SearchResult result = searcher.Run(position, {}, limits);
        // The rate uses the nodes the search reports and not the budget, as the two need not be
        // equal.
        variantNodes += result.nodes;
        depths += result.depth;
      }
      const double seconds = Seconds(begin);
      const auto walkBegin = std::chrono::steady_clock::now();
      // Taken by non-const reference because Perft works on the position it is given. This comes
      // after the searches, which need the positions as they were stored.
      for (rules::Position& position : positions) walked += rules::Perft(position, 6);
      walkSeconds += Seconds(walkBegin);
      searchSeconds += seconds;
      searched += variantNodes;
      std::printf("%-10s layout %d: %9.0f nodes/s, depth %.1f on average\n",
                  ruleSet == rules::RuleSet::kSixteen ? "sixteen" : "tiger-goat", layout,
                  static_cast<double>(variantNodes) / seconds,
                  static_cast<double>(depths) / static_cast<double>(positions.size()));
    }
  // Total nodes over total seconds, so slow variants weigh by the time they took. With 1000 nodes
  // in 1 s and 1000 in 3 s this gives 500 a second, where averaging the two rates would give 667.
  std::printf("search: %.0f nodes/s (%llu nodes in %.2f s)\n", searched / searchSeconds,
              static_cast<unsigned long long>(searched), searchSeconds);
  std::printf("baseline perft walk: %.0f leaves/s (%llu leaves in %.2f s)\n", walked / walkSeconds,
              static_cast<unsigned long long>(walked), walkSeconds);
  return 0;
}

}  // namespace tarn::engine_tool

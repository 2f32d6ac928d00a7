// tarn-engine perft: the move tree from a start position, counted depth by depth.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "commands.h"
#include "options.h"
#include "rules/perft.h"

namespace tarn::engine_tool {
namespace {

// Counts the move tree of one variant at each depth from 1 to the one asked for, printing each
// count as it is found and the overall speed at the end. RunPerft validates the options, builds
// the start position and calls Perft once per depth. The depth limit here bounds the option and is
// also quoted in its error message.
constexpr int kMaxDepth = 30;

constexpr const char* kUsage =
    "usage: tarn-engine perft --rules sixteen|tiger-goat --layout 0|1|2 --depth N [--online]\n"
    "Counts the positions after 1, 2, ... N whole turns from the start position of the rule set\n"
    "and layout, the near side moving first (in tiger-goat the near side has the tiger). A local\n"
    "match chains captures; --online counts as an online match does, where a capture ends the\n"
    "turn. Prints \"depth D: LEAVES\" for each depth, then the leaves counted per second.\n"
    "  --rules   sixteen (the sixteen-pieces game) or tiger-goat\n"
    "  --layout  0 the whole board, 1 the grid, 2 the two triangles\n"
    "  --depth   1 to 30\n";

int Fail(const std::string& message) {
  return engine_tool::Fail("perft", message);
}

}  // namespace

int RunPerft(std::span<const std::string_view> args) {
  const Options options = ParseOptions(args, {"rules", "layout", "depth"}, {"online"});
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!options.error.empty()) return Fail(options.error);
  if (const auto missing = MissingOption(options, {"rules", "layout", "depth"}))
    return Fail(*missing);
  const VariantChoice choice = ParseVariant(options);
  if (!choice.error.empty()) return Fail(choice.error);
  const auto depth = ParseNumber(options.values.at("depth"), 1, kMaxDepth);
  if (!depth)
    return Fail("--depth is a number from 1 to " + std::to_string(kMaxDepth) + ", not \"" +
                options.values.at("depth") + "\"");
  // A copy, because the parsed choice is const and the capture rule still has to be set from the
  // switch.
  rules::Variant variant = choice.variant;
  variant.captures = options.Has("online") ? rules::Captures::kEndTurn : rules::Captures::kChain;

  rules::Position position = rules::StartPosition(variant);
  std::uint64_t counted = 0;
  const auto start = std::chrono::steady_clock::now();
  // Each depth is counted afresh from the same position object, so the loop relies on Perft
  // leaving it as it found it.
  for (int d = 1; d <= *depth; ++d) {
    const std::uint64_t leaves = rules::Perft(position, d);
    // The total covers all depths: for depth 3 it is the leaves of depths 1, 2 and 3 together,
    // matching the time measured over the whole loop.
    counted += leaves;
    std::printf("depth %d: %llu\n", d, static_cast<unsigned long long>(leaves));
    // Deep counts can take long, and without the flush finished lines would wait in the buffer
    // when the output goes to a file or pipe.
    std::fflush(stdout);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // The floor keeps the division below from dividing by zero when a shallow count ends within one
  // clock tick. The elapsed time printed is the unadjusted one.
  const double seconds = std::max(elapsed.count(), 1e-9);
  std::printf("leaves per second: %.0f (%llu leaves in %.3f s)\n", counted / seconds,
              static_cast<unsigned long long>(counted), elapsed.count());
  return 0;
}

}  // namespace tarn::engine_tool

// tarn-engine solve: a solved table by retrograde analysis, checked and written to a file.
#include <chrono>
#include <cstdio>
#include <string>

#include "commands.h"
#include "options.h"
#include "rules/retrograde.h"
#include "table_files.h"

namespace tarn::engine_tool {
namespace {

constexpr const char* kUsage =
    "usage: tarn-engine solve --rules sixteen|tiger-goat --layout 0|1|2 --out FILE\n"
    "                         [--pieces K] [--no-check]\n"
    "Solves the variant by retrograde analysis: every position with 1 to K pieces a side (the\n"
    "goats in tiger-goat; K defaults to the start's count, which makes the whole table), a win\n"
    "or a loss with the turns to the end, or a draw. Then checks every position's result against\n"
    "its successors' (unless --no-check), writes the table to FILE and prints the counts and\n"
    "the result of the start with either side moving first. Progress goes to standard error.\n"
    "The variants solved whole: tiger-goat on layouts 1 and 2, sixteen on layout 2.\n";

// The qualified call reaches the two-argument Fail of the enclosing namespace; an unqualified one
// would find only this function, which hides it.
int Fail(const std::string& message) {
  return engine_tool::Fail("solve", message);
}

// "the goats win in 43 turns"; the winners' names come with their verb.
std::string Said(const rules::Outcome& outcome, const std::string& moverWins,
                 const std::string& otherWins) {
  if (outcome.result == rules::Result::kDraw) return "a draw";
  return (outcome.result == rules::Result::kWin ? moverWins : otherWins) + " in " +
         std::to_string(outcome.turns) + " turns";
}

// Looks the start up in the finished table instead of searching for it. A table made with a
// smaller --pieces does not reach the start's piece count, so nothing is printed for it.
void PrintStarts(const rules::SolvedTable& table) {
  const rules::PositionIndex& index = table.index();
  if (index.maxPieces() != rules::StartPieces(index.layout())) return;
  for (rules::Side tiger : {rules::kNear, rules::kFar}) {
    // Sixteen has no tiger to seat, so one pass is enough: it prints two lines, one for each side
    // moving first, where tiger-goat prints four.
    if (index.rules() == rules::RuleSet::kSixteen && tiger == rules::kFar) break;
    for (rules::Side first : {rules::kNear, rules::kFar}) {
      rules::Position start =
          rules::StartPosition({index.rules(), index.layout(), tiger, rules::Captures::kChain});
      // The side to move is changed by hand after StartPosition has built the position, so Rehash
      // has to follow before the probe.
      start.toMove = first;
      rules::Rehash(start);
      // The piece count checked at the top is what puts the start inside the table and lets the
      // result be dereferenced.
      const rules::Outcome outcome = *table.Probe(start);
      if (index.rules() == rules::RuleSet::kSixteen) {
        // An outcome is told from the side to move: a win with far first means that far wins, so
        // the two phrases swap with the mover.
        const bool nearFirst = first == rules::kNear;
        std::printf("start, the %s side first: %s\n", nearFirst ? "near" : "far",
                    Said(outcome, nearFirst ? "the near side wins" : "the far side wins",
                         nearFirst ? "the far side wins" : "the near side wins")
                        .c_str());
      } else {
        const bool tigerFirst = first == tiger;
        std::printf("start, tiger on the %s side, the %s first: %s\n",
                    tiger == rules::kNear ? "near" : "far", tigerFirst ? "tiger" : "goats",
                    Said(outcome, tigerFirst ? "the tiger wins" : "the goats win",
                         tigerFirst ? "the goats win" : "the tiger wins")
                        .c_str());
      }
    }
  }
}

double Since(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void ShowProgress(const char* what, std::uint64_t done, std::uint64_t total) {
  std::fprintf(stderr, "\r%s %3.0f %%", what, 100.0 * static_cast<double>(done) / total);
  if (done == total) std::fputc('\n', stderr);
}

}  // namespace

// The cheap refusals come first, then solving, checking, printing and last the file, so a table
// that fails its check is never written.
int RunSolve(std::span<const std::string_view> args) {
  const Options options = ParseOptions(args, {"rules", "layout", "out", "pieces"}, {"no-check"});
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!options.error.empty()) return Fail(options.error);
  // --out is demanded here although it is used last, so a forgotten file name stops the command
  // before the long solve.
  if (const auto missing = MissingOption(options, {"rules", "layout", "out"}))
    return Fail(*missing);
  const VariantChoice choice = ParseVariant(options);
  if (!choice.error.empty()) return Fail(choice.error);
  const rules::RuleSet ruleSet = choice.variant.rules;
  const int layout = choice.variant.layout;
  const int start = rules::StartPieces(layout);
  int pieces = start;
  if (options.values.contains("pieces")) {
    const auto parsed = ParseNumber(options.values.at("pieces"), 1, start);
    if (!parsed) return Fail("--pieces is a number from 1 to " + std::to_string(start));
    pieces = *parsed;
  }
  const rules::PositionIndex index(ruleSet, layout, pieces);
  // The index is built ahead of the solve to learn the table's size. 2^32, or 4,294,967,296
  // positions, still passes; one more is refused before any solving starts.
  if (index.Size() > (std::uint64_t{1} << 32))
    return Fail("that table would hold " + std::to_string(index.Size()) +
                " positions: too many to solve here");

  const auto begin = std::chrono::steady_clock::now();
  rules::Solved solved =
      rules::Solve(ruleSet, layout, pieces,
                   [](std::uint64_t d, std::uint64_t t) { ShowProgress("solving", d, t); });
  if (!solved.table) {
    std::fprintf(stderr, "tarn-engine solve: %s\n", solved.error.c_str());
    return 1;
  }
  const rules::SolvedTable& table = *solved.table;
  const rules::TableCounts counts = table.Counts();
  // The time is read while these arguments are put together, so it covers counting the table as
  // well as solving it. The casts make the 64-bit counts match %llu where std::uint64_t is another
  // type.
  std::printf(
      "solved %s layout %d, 1 to %d pieces a side: %llu positions in %.1f s (wins %llu, draws "
      "%llu, losses %llu; the longest %d turns)\n",
      RuleSetName(ruleSet), layout, pieces, static_cast<unsigned long long>(index.Size()),
      Since(begin), static_cast<unsigned long long>(counts.wins),
      static_cast<unsigned long long>(counts.draws), static_cast<unsigned long long>(counts.losses),
      counts.longest);
  if (!options.Has("no-check")) {
    const auto checkBegin = std::chrono::steady_clock::now();
    // Verify hands back a text only when it finds a fault; returning here leaves the output file
    // untouched.
    if (const auto fault = rules::Verify(
            table, [](std::uint64_t d, std::uint64_t t) { ShowProgress("checking", d, t); })) {
      std::fprintf(stderr, "tarn-engine solve: the check failed: %s\n", fault->c_str());
      return 1;
    }
    std::printf("checked every position against its successors in %.1f s\n", Since(checkBegin));
  }
  PrintStarts(table);
  const std::string& out = options.values.at("out");
  if (!WriteTable(out, table)) {
    std::fprintf(stderr, "tarn-engine solve: cannot write %s\n", out.c_str());
    return 1;
  }
  // The size is worked out as one byte a position plus 64, not read from the file, so it has to
  // follow Serialize if the bytes change.
  std::printf("wrote %s (%llu bytes)\n", out.c_str(),
              static_cast<unsigned long long>(index.Size() + 64));
  return 0;
}

}  // namespace tarn::engine_tool

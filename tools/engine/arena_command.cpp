// tarn-engine arena: whole matches between two computer levels, played evenly.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "options.h"
#include "parallel.h"
#include "rules/computer.h"
#include "rules/match_play.h"
#include "seating.h"
#include "table_files.h"

namespace tarn::engine_tool {
namespace {

// Plays a set number of matches between two computer levels and adds up how they ended. RunArena
// checks the options, loads the solved table if one is asked for, and gives each match number to
// ForEachInParallel, whose threads call PlayGame. Seats and random draws follow from the match
// number and the seed, so they do not depend on which thread takes a match. The threads share the
// settings and the table through const access and write to separate slots, which RunArena sums
// after the threads have joined.
constexpr const char* kUsage =
    "usage: tarn-engine arena --a LEVEL --b LEVEL --rules sixteen|tiger-goat --layout 0|1|2\n"
    "                         --games N [--seed S] [--nodes N | --time] [--threads T]\n"
    "                         [--tables DIR [--random-starts]]\n"
    "Plays N local matches between two levels (easy, medium, hard, perfect) and prints\n"
    "\"A wins W, B wins L, draws D\". Match g: A moves first when g is even; in tiger-goat A has\n"
    "the tiger when g / 2 is even; A sits on the near side when g / 4 is even. A position seen a\n"
    "third time, or the 500th turn, draws. Standard error gets the matches' lengths and the\n"
    "slowest move of each level.\n"
    "  --seed     the levels' random draws (default 1); the same seed replays the same matches\n"
    "  --nodes    Hard's search per move, in nodes (default 20000); Perfect off its table gets\n"
    "             four times as many. A node budget makes the matches repeatable\n"
    "  --time     the game's own budgets instead: Hard 1 s a move, Perfect 3 s\n"
    "  --threads  matches played at once (default 1)\n"
    "  --tables   where Perfect finds the solved table (as tarn-engine solve names it:\n"
    "             sixteen-2.tarnsolve, tiger-goat-1.tarnsolve, ...); standard error then says\n"
    "             in how many matches Perfect ended below the table's result of the start\n"
    "  --random-starts  with --tables: each match starts from a position of the table drawn\n"
    "             at random instead of the start\n";

// The qualified name is needed: inside the unnamed namespace this one-argument Fail hides the
// shared two-argument one.
int Fail(const std::string& message) {
  return engine_tool::Fail("arena", message);
}

// The settings of a whole run, filled in before the threads start and only read by them. The table
// is borrowed from RunArena, so it has to outlive the last match.
struct Arena {
  rules::Level a, b;
  rules::Variant variant;
  int games;
  int seed;
  int nodes;
  bool gameBudgets;
  bool randomStarts;
  const rules::SolvedTable* table;  // Perfect's, or none
};

struct Played {
  rules::MatchRecord record;
  bool aWon = false;
  double slowest[2] = {0, 0};     // seconds, of A's moves and of B's
  bool perfectFellShort = false;  // a Perfect side ended below its table's result of the start
};

// Whether the side with the table did as well as its result of the start promised.
bool KeptItsResult(const rules::SolvedTable& table, const rules::Position& start, rules::Side side,
                   const rules::MatchRecord& record) {
  // Probe answers for the side to move at the start. A start it has no answer for promises
  // nothing, so it counts as kept.
  const std::optional<rules::Outcome> mover = table.Probe(start);
  if (!mover) return true;
  rules::Result result = mover->result;
  // The result is turned round when the table's side is not the one to move: a win for the mover
  // is a loss for this side. A draw is the same from both seats.
  if (side != start.toMove && result != rules::Result::kDraw)
    result = result == rules::Result::kWin ? rules::Result::kLoss : rules::Result::kWin;
  // A promised win asks for this side as the winner. A promised draw asks only that the other side
  // did not win, so a match with no winner passes. A promised loss cannot be undercut.
  if (result == rules::Result::kWin) return record.winner == side;
  if (result == rules::Result::kDraw) return record.winner != rules::Other(side);
  return true;
}

rules::SearchLimits LimitsFor(const Arena& arena, rules::Level level) {
  if (arena.gameBudgets) return rules::LevelLimits(level);
  rules::SearchLimits limits;
  // The cast comes before the multiplication because the largest budget, 2000000000 times 4, does
  // not fit in an int. With the default, Hard gets 20000 nodes and Perfect 80000.
  limits.nodes =
      static_cast<std::uint64_t>(arena.nodes) * (level == rules::Level::kPerfect ? 4 : 1);
  return limits;
}

// Derives a random stream's seed from the run's seed, the match and the player, with no state kept
// between calls, so matches can be played in any order. In match 3, A adds 6 and B adds 7 to the
// multiplied seed, and one step of the generator then scrambles the sum.
std::uint64_t SeedOf(const Arena& arena, int game, int player) {
  rules::Random mix(static_cast<std::uint64_t>(arena.seed) * 0x100000001b3ULL +
                    static_cast<std::uint64_t>(2 * game + player));
  return mix.Next();
}

Played PlayGame(const Arena& arena, int game) {
  auto [aSide, start] = SeatingOf(arena.variant, game);
  if (arena.randomStarts) {
    // Any position of the table, with A to move in even matches as at the start.
    rules::Random random(SeedOf(arena, game, 2));
    const rules::PositionIndex& index = arena.table->index();
    // The remainder keeps the draw within the table's indices, 0 to Size() - 1.
    start = index.PositionAt(random.Next() % index.Size());
    // The drawn position brings its own side to move, so A's side from the seating no longer fits
    // and is worked out again from the match's parity.
    aSide = game % 2 == 0 ? start.toMove : rules::Other(start.toMove);
  }
  rules::Computer a(arena.a, SeedOf(arena, game, 0), 18), b(arena.b, SeedOf(arena, game, 1), 18);
  Played played;
  const auto player = [&](rules::Computer& computer, int index) {
    const rules::SearchLimits limits = LimitsFor(arena, computer.level());
    // The computer and the record are captured by reference since they live until PlayGame
    // returns. The index and limits are copied because they belong to the outer lambda's call,
    // which is over before the match begins.
    return [&computer, &played, index, limits](const rules::Position& position,
                                               std::span<const std::uint64_t> history) {
      // A steady clock is used so that a change of the system time cannot distort a move's
      // duration.
      const auto begin = std::chrono::steady_clock::now();
      const std::optional<rules::Move> move = computer.Choose(position, history, limits);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
      played.slowest[index] = std::max(played.slowest[index], took.count());
      return move;
    };
  };
  std::array<rules::ChooseMove, 2> players;
  // The players are stored by side but timed by index: 0 stays A and 1 stays B whichever seat A
  // has in this match.
  players[aSide] = player(a, 0);
  players[rules::Other(aSide)] = player(b, 1);
  // Both computers get the table before the first move is asked for, whatever their level.
  if (arena.table) {
    a.UseTable(arena.table);
    b.UseTable(arena.table);
  }
  played.record = rules::PlayMatch(start, players);
  // Without a winner this comparison is false, so a draw never counts as a win for A.
  played.aWon = played.record.winner == aSide;
  // Both seats are looked at because A and B may both be Perfect. The flag is set at most once, so
  // it counts matches and not sides.
  if (arena.table)
    for (const auto& [level, side] :
         {std::pair{arena.a, aSide}, std::pair{arena.b, rules::Other(aSide)}})
      if (level == rules::Level::kPerfect &&
          !KeptItsResult(*arena.table, start, side, played.record))
        played.perfectFellShort = true;
  return played;
}

}  // namespace

int RunArena(std::span<const std::string_view> args) {
  const Options options = ParseOptions(
      args, {"a", "b", "rules", "layout", "games", "seed", "nodes", "threads", "tables"},
      {"time", "random-starts"});
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!options.error.empty()) return Fail(options.error);
  if (const auto missing = MissingOption(options, {"a", "b", "rules", "layout", "games"}))
    return Fail(*missing);
  const VariantChoice choice = ParseVariant(options);
  if (!choice.error.empty()) return Fail(choice.error);
  // The empty braces set the table pointer to null, and later code reads that as playing without a
  // table.
  Arena arena{};
  for (const char* side : {"a", "b"}) {
    const std::string& name = options.values.at(side);
    const auto level = rules::LevelNamed(name);
    if (!level)
      return Fail(std::string("--") + side + " is easy, medium, hard or perfect, not \"" + name +
                  "\"");
    (side[0] == 'a' ? arena.a : arena.b) = *level;
  }
  arena.variant = choice.variant;
  // An absent option yields its fallback without a range check, while a malformed or out-of-range
  // value yields nothing. The fallback of 0 for games is never used, as a missing --games has
  // already been refused.
  const auto number = [&](const char* name, int fallback, int lo, int hi) -> std::optional<int> {
    const auto found = options.values.find(name);
    if (found == options.values.end()) return fallback;
    return ParseNumber(found->second, lo, hi);
  };
  const auto games = number("games", 0, 1, 10'000'000);
  const auto seed = number("seed", 1, 0, 2'000'000'000);
  const auto nodes = number("nodes", 20000, 1, 2'000'000'000);
  const auto threads = number("threads", 1, 1, 256);
  if (!games) return Fail("--games is a number from 1 to 10000000");
  if (!seed) return Fail("--seed is a number from 0 to 2000000000");
  if (!nodes) return Fail("--nodes is a number from 1 to 2000000000");
  if (!threads) return Fail("--threads is a number from 1 to 256");
  if (options.Has("time") && options.values.contains("nodes"))
    return Fail("--nodes and --time do not go together");
  arena.games = *games;
  arena.seed = *seed;
  arena.nodes = *nodes;
  arena.gameBudgets = options.Has("time");
  arena.randomStarts = options.Has("random-starts");
  if (arena.randomStarts && !options.values.contains("tables"))
    return Fail("--random-starts needs --tables");
  // Declared outside the block below because the arena keeps a pointer into it for as long as the
  // matches run.
  std::optional<rules::SolvedTable> table;
  if (options.values.contains("tables")) {
    rules::ReadTable read = LoadTable(options.values.at("tables") + "/" +
                                      TableFileName(arena.variant.rules, arena.variant.layout));
    if (!read.table) return Fail(read.error);
    // The table is moved to its lasting place first and its address taken afterwards; a pointer to
    // the one in the read result would dangle once the block ends.
    table = std::move(read.table);
    arena.table = &*table;
  }

  const auto begin = std::chrono::steady_clock::now();
  // All slots exist before the threads start. The vector never grows while they write, and match g
  // touches only slot g, so no lock is needed.
  std::vector<Played> played(static_cast<std::size_t>(arena.games));
  ForEachInParallel(arena.games, *threads,
                    [&](int g) { played[static_cast<std::size_t>(g)] = PlayGame(arena, g); });
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
  int aWins = 0, bWins = 0, draws = 0, repetitions = 0, turnLimits = 0, fellShort = 0;
  // Wider than an int: 10000000 matches of 500 turns make 5000000000.
  long long turns = 0;
  double slowest[2] = {0, 0};
  for (const Played& p : played) {
    // Each match adds to exactly one of the three tallies, so they sum to the number of games.
    aWins += p.aWon;
    bWins += p.record.winner && !p.aWon;
    draws += !p.record.winner;
    repetitions += p.record.end == rules::MatchEnd::kRepetition;
    turnLimits += p.record.end == rules::MatchEnd::kTurnLimit;
    turns += p.record.turns;
    fellShort += p.perfectFellShort;
    for (int i = 0; i < 2; ++i) slowest[i] = std::max(slowest[i], p.slowest[i]);
  }
  // The score alone goes to standard output. Timings, which vary from run to run, go to standard
  // error, so the output of repeatable runs can be compared directly.
  std::printf("A wins %d, B wins %d, draws %d\n", aWins, bWins, draws);
  std::fprintf(stderr,
               "%d matches in %.1f s, %.1f turns a match; drawn by repetition %d, by the turn "
               "limit %d; slowest move: A %.1f ms, B %.1f ms\n",
               arena.games, took.count(), static_cast<double>(turns) / arena.games, repetitions,
               turnLimits, slowest[0] * 1e3, slowest[1] * 1e3);
  if (arena.table)
    std::fprintf(stderr,
                 "Perfect ended below its table's result of the start in %d of %d matches\n",
                 fellShort, arena.games);
  return 0;
}

}  // namespace tarn::engine_tool

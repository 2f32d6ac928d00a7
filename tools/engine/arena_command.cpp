// tarn-engine arena: whole matches between two computer levels, played evenly.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "options.h"
#include "rules/computer.h"
#include "rules/match_play.h"

namespace tarn::engine_tool {
namespace {

constexpr const char* kUsage =
    "usage: tarn-engine arena --a LEVEL --b LEVEL --rules sixteen|tiger-goat --layout 0|1|2\n"
    "                         --games N [--seed S] [--nodes N | --time] [--threads T]\n"
    "Plays N local matches between two levels (easy, medium, hard, perfect) and prints\n"
    "\"A wins W, B wins L, draws D\". Match g: A moves first when g is even; in tiger-goat A has\n"
    "the tiger when g / 2 is even; A sits on the near side when g / 4 is even. A position seen a\n"
    "third time, or the 500th turn, draws. Standard error gets the games' lengths and the\n"
    "slowest move of each level.\n"
    "  --seed     the levels' random draws (default 1); the same seed replays the same matches\n"
    "  --nodes    Hard's search per move, in nodes (default 20000); Perfect off its table gets\n"
    "             four times as many. A node budget makes the matches repeatable\n"
    "  --time     the game's own budgets instead: Hard 1 s a move, Perfect 3 s\n"
    "  --threads  matches played at once (default 1)\n";

int Fail(const std::string& message) {
  return engine_tool::Fail("arena", message);
}

struct Arena {
  rules::Level a, b;
  rules::Variant variant;
  int games;
  int seed;
  int nodes;
  bool gameBudgets;
};

struct Tally {
  int aWins = 0, bWins = 0, draws = 0, repetitions = 0, turnLimits = 0;
  long long turns = 0;
  double slowest[2] = {0, 0};  // seconds, of A and of B
};

rules::SearchLimits LimitsFor(const Arena& arena, rules::Level level) {
  if (arena.gameBudgets) return rules::LevelLimits(level);
  rules::SearchLimits limits;
  limits.nodes =
      static_cast<std::uint64_t>(arena.nodes) * (level == rules::Level::kPerfect ? 4 : 1);
  return limits;
}

std::uint64_t SeedOf(const Arena& arena, int game, int player) {
  rules::Random mix(static_cast<std::uint64_t>(arena.seed) * 0x100000001b3ULL +
                    static_cast<std::uint64_t>(2 * game + player));
  return mix.Next();
}

// One match of the arena, with the seats, the first move and the tiger dealt by its number.
void PlayGame(const Arena& arena, int game, Tally& tally) {
  const rules::Side aSide = (game / 4) % 2 == 0 ? rules::kNear : rules::kFar;
  const bool aFirst = game % 2 == 0;
  const bool aTiger = (game / 2) % 2 == 0;
  rules::Variant variant = arena.variant;
  variant.tiger = aTiger ? aSide : rules::Other(aSide);
  rules::Position start = rules::StartPosition(variant);
  start.toMove = aFirst ? aSide : rules::Other(aSide);
  rules::Rehash(start);

  rules::Computer a(arena.a, SeedOf(arena, game, 0), 18), b(arena.b, SeedOf(arena, game, 1), 18);
  double slowest[2] = {0, 0};
  const auto player = [&](rules::Computer& computer, int index) {
    const rules::SearchLimits limits = LimitsFor(arena, computer.level());
    return [&computer, &slowest, index, limits](const rules::Position& position,
                                                std::span<const std::uint64_t> history) {
      const auto begin = std::chrono::steady_clock::now();
      const std::optional<rules::Move> move = computer.Choose(position, history, limits);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
      slowest[index] = std::max(slowest[index], took.count());
      return move;
    };
  };
  std::array<rules::ChooseMove, 2> players;
  players[aSide] = player(a, 0);
  players[rules::Other(aSide)] = player(b, 1);
  const rules::MatchRecord record = rules::PlayMatch(start, players);

  tally.turns += record.turns;
  if (!record.winner)
    ++tally.draws;
  else if (*record.winner == aSide)
    ++tally.aWins;
  else
    ++tally.bWins;
  tally.repetitions += record.end == rules::MatchEnd::kRepetition;
  tally.turnLimits += record.end == rules::MatchEnd::kTurnLimit;
  for (int i = 0; i < 2; ++i) tally.slowest[i] = std::max(tally.slowest[i], slowest[i]);
}

Tally PlayAll(const Arena& arena, int threads) {
  Tally total;
  std::mutex lock;
  std::atomic<int> next{0};
  const auto work = [&] {
    Tally mine;
    for (int g; (g = next++) < arena.games;) PlayGame(arena, g, mine);
    const std::lock_guard<std::mutex> hold(lock);
    total.aWins += mine.aWins;
    total.bWins += mine.bWins;
    total.draws += mine.draws;
    total.repetitions += mine.repetitions;
    total.turnLimits += mine.turnLimits;
    total.turns += mine.turns;
    for (int i = 0; i < 2; ++i) total.slowest[i] = std::max(total.slowest[i], mine.slowest[i]);
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& thread : pool) thread.join();
  return total;
}

}  // namespace

int RunArena(std::span<const std::string_view> args) {
  const Options options = ParseOptions(
      args, {"a", "b", "rules", "layout", "games", "seed", "nodes", "threads"}, {"time"});
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!options.error.empty()) return Fail(options.error);
  if (const auto missing = MissingOption(options, {"a", "b", "rules", "layout", "games"}))
    return Fail(*missing);
  const VariantChoice choice = ParseVariant(options);
  if (!choice.error.empty()) return Fail(choice.error);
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

  const auto begin = std::chrono::steady_clock::now();
  const Tally tally = PlayAll(arena, *threads);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
  std::printf("A wins %d, B wins %d, draws %d\n", tally.aWins, tally.bWins, tally.draws);
  std::fprintf(stderr,
               "%d games in %.1f s, %.1f turns a game; drawn by repetition %d, by the turn limit "
               "%d; slowest move: A %.1f ms, B %.1f ms\n",
               arena.games, took.count(), static_cast<double>(tally.turns) / arena.games,
               tally.repetitions, tally.turnLimits, tally.slowest[0] * 1e3, tally.slowest[1] * 1e3);
  return 0;
}

}  // namespace tarn::engine_tool

// tarn-engine tune: the evaluation weights of a rule set, tuned by self-play.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "options.h"
#include "parallel.h"
#include "rules/computer.h"
#include "rules/match_play.h"
#include "seating.h"

namespace tarn::engine_tool {
namespace {

constexpr const char* kUsage =
    "usage: tarn-engine tune --rules sixteen|tiger-goat --games N [--nodes N] [--rounds R]\n"
    "                        [--threads T] [--seed S]\n"
    "Tunes the evaluation weights of a rule set by self-play, one weight at a time: Hard with\n"
    "the weight doubled, then halved (a change of at least 1), plays N matches against Hard\n"
    "with the weights so far, seated as in the arena, on the three layouts in turn, each match\n"
    "from the start after four random turns; a change that scores more than 53 % (a draw counts\n"
    "half) is kept. Prints the weights after every round, and stops after one that kept them.\n"
    "  --nodes    the search per move (default 4000)\n"
    "  --rounds   passes over the weights at the most (default 3)\n"
    "  --threads  matches played at once (default 1)\n"
    "  --seed     the random opening turns (default 1)\n";

constexpr int kOpeningTurns = 4;
// The comparison is strict: of 100 matches, 53 points drop the change and 53.5 keep it.
constexpr double kKeepAbove = 0.53;

int Fail(const std::string& message) {
  return engine_tool::Fail("tune", message);
}

struct Tuning {
  rules::RuleSet rules;
  int games, nodes, threads, seed;
};

// The score of `candidate` in one match against `current`: 1 a win, 0.5 a draw, 0 a loss.
double PlayOne(const Tuning& tuning, const rules::Weights& candidate, const rules::Weights& current,
               int game) {
  // The eight seatings of one opening come together, and the layouts take turns.
  const int opening = game / 8;
  // Games 0 to 7 share opening 0 on layout 0, games 8 to 15 opening 1 on layout 1. With three
  // layouts it takes 24 games to go round once.
  const rules::Variant variant{tuning.rules, opening % rules::kLayoutCount, rules::kNear,
                               rules::Captures::kChain};
  auto [aSide, start] = SeatingOf(variant, game);
  // The eight games of an opening draw the same random numbers. The factor keeps the seeds of
  // different runs apart: seed 1 with opening 5 gives 7924, seed 2 starts at 15838.
  rules::Random random(static_cast<std::uint64_t>(tuning.seed) * 7919 +
                       static_cast<std::uint64_t>(opening));
  // The search would otherwise begin every match of a seating and layout from the same position.
  // When EasyMove finds no move the turn is left out.
  for (int t = 0; t < kOpeningTurns; ++t)
    if (const auto move = rules::EasyMove(start, random)) rules::MakeMove(start, *move);
  // Each match makes its own searchers, so matches running side by side share no search state.
  rules::Searcher a(16), b(16);
  a.UseWeights(candidate);
  b.UseWeights(current);
  rules::SearchLimits limits;
  // A count of nodes, unlike a clock, does not depend on how busy the machine is, which the
  // repeatable matches need.
  limits.nodes = static_cast<std::uint64_t>(tuning.nodes);
  // The choosers hold references to the searchers and limits of this call, which must therefore
  // outlive PlayMatch.
  const auto player = [&limits](rules::Searcher& searcher) {
    return [&searcher, &limits](const rules::Position& position,
                                std::span<const std::uint64_t> history) {
      const rules::SearchResult result = searcher.Run(position, history, limits);
      // A best move with a zero `from` stands for no move and is passed on as an empty optional.
      return result.best.from ? std::optional(result.best) : std::nullopt;
    };
  };
  std::array<rules::ChooseMove, 2> players;
  // The players are indexed by side, so the candidate goes where SeatingOf put it, and the winner
  // is compared with that same side below.
  players[aSide] = player(a);
  players[rules::Other(aSide)] = player(b);
  const rules::MatchRecord record = rules::PlayMatch(start, players);
  if (!record.winner) return 0.5;
  return *record.winner == aSide ? 1.0 : 0.0;
}

// Each game writes only its own slot, so the threads need no lock, and adding up in game order
// gives the same total whichever finishes first. 50 wins and 8 draws in 100 games make 0.54.
double Score(const Tuning& tuning, const rules::Weights& candidate, const rules::Weights& current) {
  std::vector<double> scores(static_cast<std::size_t>(tuning.games));
  ForEachInParallel(tuning.games, tuning.threads, [&](int g) {
    scores[static_cast<std::size_t>(g)] = PlayOne(tuning, candidate, current, g);
  });
  double total = 0;
  for (double s : scores) total += s;
  return total / tuning.games;
}

void Print(const char* label, const rules::Weights& weights) {
  std::printf("%s", label);
  for (int w : weights) std::printf(" %d", w);
  std::printf("\n");
  // Flushed so that a long run shows its weights at once even when the output goes to a file or
  // pipe.
  std::fflush(stdout);
}

}  // namespace

int RunTune(std::span<const std::string_view> args) {
  const Options options =
      ParseOptions(args, {"rules", "games", "nodes", "rounds", "threads", "seed"}, {});
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!options.error.empty()) return Fail(options.error);
  if (const auto missing = MissingOption(options, {"rules", "games"})) return Fail(*missing);
  Tuning tuning{};
  const std::string& ruleSet = options.values.at("rules");
  const auto parsed = ParseRuleSet(ruleSet);
  if (!parsed) return Fail("--rules is sixteen or tiger-goat, not \"" + ruleSet + "\"");
  tuning.rules = *parsed;
  // A missing option gives the fallback and a bad one an empty optional. The fallback 0 for games
  // is never used, since MissingOption has already demanded it.
  const auto number = [&](const char* name, int fallback) {
    const auto found = options.values.find(name);
    return found == options.values.end() ? std::optional(fallback)
                                         : ParseNumber(found->second, 1, 1'000'000'000);
  };
  const auto games = number("games", 0), nodes = number("nodes", 4000),
             rounds = number("rounds", 3), threads = number("threads", 1), seed = number("seed", 1);
  if (!games || !nodes || !rounds || !threads || !seed)
    return Fail("--games, --nodes, --rounds, --threads and --seed are whole numbers from 1");
  tuning.games = *games;
  tuning.nodes = *nodes;
  tuning.threads = *threads;
  tuning.seed = *seed;

  rules::Weights weights = rules::TunedWeights(tuning.rules);
  Print("start:", weights);
  for (int round = 1; round <= *rounds; ++round) {
    const rules::Weights before = weights;
    for (int i = 0; i < rules::kFeatureCount; ++i)
      for (int sign : {1, -1}) {
        // Starts from the weights kept so far, so a change accepted earlier in the round is
        // already in both players.
        rules::Weights candidate = weights;
        // A weight of 10 is tried at 20 and then 5, a weight of 1 at 2 and then 0. The floor of 1
        // makes sure a trial always differs from the current weights.
        const int half = std::max(1, std::abs(weights[i]) / 2);
        candidate[i] += sign > 0 ? std::max(1, std::abs(weights[i])) : -half;
        const double score = Score(tuning, candidate, weights);
        std::printf("  weight %d to %d: %.1f %%\n", i, candidate[i], 100 * score);
        if (score > kKeepAbove) {
          weights = candidate;
          // Leaves only the loop over the two directions: once the raise is kept, the lowering is
          // not tried and the next weight follows.
          break;
        }
      }
    Print(("round " + std::to_string(round) + ":").c_str(), weights);
    if (weights == before) break;  // the matches are repeatable: another round would change nothing
  }
  return 0;
}

}  // namespace tarn::engine_tool

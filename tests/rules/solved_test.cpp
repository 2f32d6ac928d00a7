// Solved tables: the index numbers every position once; the solver agrees with a plain
// round-by-round solver of all positions, which knows nothing of groups, ranks or predecessors;
// the check finds a changed value; the stored form reads back and refuses damage; solving can be
// cancelled and reports progress; Perfect never does worse than the table says.
#include <gtest/gtest.h>

#include <map>

#include "rules/computer.h"
#include "rules/match_play.h"
#include "rules/retrograde.h"
#include "variants.h"

namespace tarn::rules::testing {
namespace {

struct SmallTable {
  RuleSet rules;
  int layout, pieces;
};
void PrintTo(const SmallTable& t, std::ostream* os) {
  *os << (t.rules == RuleSet::kSixteen ? "Sixteen" : "TigerGoat") << "Layout" << t.layout
      << "Pieces" << t.pieces;
}

// Every position of the small table, enumerated afresh: the side to move holds the near pieces
// (and the tiger when the tiger moves).
std::vector<Position> AllPositions(const SmallTable& t) {
  std::vector<int> points;
  ForEachPoint(kInPlay[t.layout], [&](int k) { points.push_back(k); });
  std::vector<Bitboard> sets{0};  // every set of at most `pieces` points
  for (int k : points)
    for (std::size_t i = 0, n = sets.size(); i < n; ++i)
      if (Count(sets[i]) < t.pieces) sets.push_back(sets[i] | Bit(k));
  std::vector<Position> all;
  for (bool moverIsTiger : {true, false}) {
    if (t.rules == RuleSet::kSixteen && !moverIsTiger) break;
    for (Bitboard mover : sets)
      for (Bitboard other : sets) {
        if (!mover || !other || (mover & other)) continue;
        if (t.rules == RuleSet::kTigerGoat && Count(moverIsTiger ? mover : other) != 1) continue;
        Position p;
        p.variant = {t.rules, t.layout, moverIsTiger ? kNear : kFar, Captures::kChain};
        p.pieces = {mover, other};
        Rehash(p);
        all.push_back(p);
      }
  }
  return all;
}

// The plain solver: in round r a position is won in r turns if a move leads to a loss in r - 1,
// lost in r if every move leads to a win and the longest is r - 1; what no round decides is a
// draw.
std::map<std::uint64_t, Outcome> PlainSolve(const std::vector<Position>& all) {
  const auto key = [](const Position& p) { return HashOf(p) ^ (p.variant.tiger == kFar ? 1 : 0); };
  std::map<std::uint64_t, std::size_t> number;
  for (std::size_t i = 0; i < all.size(); ++i) number[key(all[i])] = i;
  // successors[i]: the numbers of what each move leads to; -1 a side left without pieces
  std::vector<std::vector<long>> successors(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    Position p = all[i];
    MoveList moves;
    GenerateMoves(p, moves);
    for (const Move& m : moves) {
      MakeMove(p, m);
      Position canonical = p;  // the side to move back on the near side
      canonical.pieces = {p.pieces[kFar], p.pieces[kNear]};
      canonical.toMove = kNear;
      if (p.variant.rules == RuleSet::kTigerGoat) canonical.variant.tiger = Other(p.variant.tiger);
      successors[i].push_back(p.pieces[kFar] ? static_cast<long>(number.at(key(canonical))) : -1);
      UnmakeMove(p, m);
    }
  }
  std::vector<std::optional<Outcome>> known(all.size());
  const auto outcomeOf = [&](long s) -> std::optional<Outcome> {
    if (s < 0) return Outcome{Result::kLoss, 0};
    return known[static_cast<std::size_t>(s)];
  };
  for (int round = 0;; ++round) {
    std::vector<std::pair<std::size_t, Outcome>> decided;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (known[i]) continue;
      bool winNow = false, allWon = true;
      int longest = -1;
      for (long s : successors[i]) {
        const auto o = outcomeOf(s);
        if (o && o->result == Result::kLoss && o->turns == round - 1) winNow = true;
        if (!o || o->result != Result::kWin) allWon = false;
        if (o) longest = std::max(longest, o->turns);
      }
      if (winNow)
        decided.push_back({i, {Result::kWin, round}});
      else if (allWon && longest == round - 1)
        decided.push_back({i, {Result::kLoss, round}});
    }
    // A side left without pieces has lost before round 0: round 1 can decide even so.
    if (decided.empty() && round > 0) break;
    for (const auto& [i, o] : decided) known[i] = o;
  }
  std::map<std::uint64_t, Outcome> outcomes;
  for (std::size_t i = 0; i < all.size(); ++i) outcomes[key(all[i])] = known[i].value_or(Outcome{});
  return outcomes;
}

class Small : public ::testing::TestWithParam<SmallTable> {};

TEST_P(Small, TheIndexNumbersEveryPositionOnce) {
  const SmallTable& t = GetParam();
  const PositionIndex index(t.rules, t.layout, t.pieces);
  const std::vector<Position> all = AllPositions(t);
  ASSERT_EQ(index.Size(), all.size());
  std::vector<bool> seen(all.size());
  for (const Position& p : all) {
    const std::optional<std::uint64_t> at = index.IndexOf(p);
    ASSERT_TRUE(at) << Describe(p);
    ASSERT_LT(*at, index.Size());
    EXPECT_FALSE(seen[*at]) << Describe(p);
    seen[*at] = true;
    EXPECT_EQ(index.PositionAt(*at), p);
    // The same position with the far side to move has the same number.
    Position turned = p;
    turned.pieces = {p.pieces[kFar], p.pieces[kNear]};
    turned.toMove = kFar;
    if (t.rules == RuleSet::kTigerGoat) turned.variant.tiger = Other(p.variant.tiger);
    EXPECT_EQ(index.IndexOf(turned), at);
  }
}

TEST_P(Small, SolvingAgreesWithThePlainSolverEverywhere) {
  const SmallTable& t = GetParam();
  const Solved solved = Solve(t.rules, t.layout, t.pieces);
  ASSERT_TRUE(solved.table) << solved.error;
  const auto plain = PlainSolve(AllPositions(t));
  int decided = 0;
  for (const Position& p : AllPositions(t)) {
    const Outcome expected = plain.at(HashOf(p) ^ (p.variant.tiger == kFar ? 1 : 0));
    decided += expected.result != Result::kDraw;
    EXPECT_EQ(solved.table->Probe(p), expected) << Describe(p);
  }
  EXPECT_GT(decided, 100);
  EXPECT_EQ(Verify(*solved.table), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Tables, Small,
                         ::testing::Values(SmallTable{RuleSet::kTigerGoat, 2, 3},
                                           SmallTable{RuleSet::kTigerGoat, 1, 2},
                                           SmallTable{RuleSet::kSixteen, 2, 2}),
                         [](const auto& param) {
                           std::ostringstream name;
                           PrintTo(param.param, &name);
                           return name.str();
                         });

// Two pieces a side already give wins 27 turns long.
const SolvedTable& SixteenTriangles() {
  static const SolvedTable table = *Solve(RuleSet::kSixteen, 2, 2).table;
  return table;
}

// Six goats are the fewest that can trap the tiger there.
const SolvedTable& TigerGoatTriangles() {
  static const SolvedTable table = *Solve(RuleSet::kTigerGoat, 2, 6).table;
  return table;
}

// The first position of the table with that outcome's result.
std::uint64_t FirstWith(const SolvedTable& table, Result result) {
  for (std::uint64_t i = 0; i < table.values().size(); ++i)
    if (Decode(table.values()[i]).result == result && Decode(table.values()[i]).turns > 2) return i;
  return 0;
}

struct Damage {
  const char* name;
  Result at;   // the kind of position changed
  Outcome to;  // what it is changed to
};

class DamagedTable : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedTable, TheCheckFindsIt) {
  const SolvedTable& good = SixteenTriangles();
  const std::uint64_t i = FirstWith(good, GetParam().at);
  std::vector<std::uint8_t> values(good.values().begin(), good.values().end());
  const Outcome was = Decode(values[i]);
  const Outcome to = GetParam().to.result == Result::kDraw
                         ? Outcome{}
                         : Outcome{GetParam().to.result, was.turns + GetParam().to.turns};
  values[i] = Encode(to);
  const SolvedTable bad(good.index(), values);
  // The position itself, or one before it that counted on it, no longer adds up.
  EXPECT_TRUE(Verify(bad));
}

INSTANTIATE_TEST_SUITE_P(
    Values, DamagedTable,
    ::testing::Values(Damage{"AWinMadeADraw", Result::kWin, {}},
                      Damage{"AWinMadeSlower", Result::kWin, {Result::kWin, 2}},
                      Damage{"ALossMadeQuicker", Result::kLoss, {Result::kLoss, -2}},
                      Damage{"ADrawMadeALoss", Result::kDraw, {Result::kLoss, 4}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SolvedTable, ReadsBackWhatItStores) {
  const SolvedTable& table = SixteenTriangles();
  const ReadTable read = ParseTable(table.Serialize());
  ASSERT_TRUE(read.table) << read.error;
  EXPECT_TRUE(std::equal(read.table->values().begin(), read.table->values().end(),
                         table.values().begin(), table.values().end()));
  EXPECT_EQ(read.table->index().maxPieces(), 2);
}

struct Refusal {
  const char* name;
  std::size_t at;  // the byte changed, or the size cut to when `cut`
  bool cut;
  const char* error;
};

class DamagedFile : public ::testing::TestWithParam<Refusal> {};

TEST_P(DamagedFile, IsRefusedWithTheReason) {
  std::vector<std::uint8_t> bytes = SixteenTriangles().Serialize();
  const Refusal& r = GetParam();
  if (r.cut)
    bytes.resize(r.at);
  else
    bytes[r.at] ^= 1;
  const ReadTable read = ParseTable(bytes);
  EXPECT_FALSE(read.table);
  EXPECT_NE(read.error.find(r.error), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(Bytes, DamagedFile,
                         ::testing::Values(Refusal{"Magic", 0, false, "no TARNSOLV header"},
                                           Refusal{"Version", 8, false, "table version"},
                                           Refusal{"Layout", 13, false, "names no variant"},
                                           Refusal{"Pieces", 14, false, "holds"},
                                           Refusal{"Wins", 24, false, "counts in the header"},
                                           Refusal{"Longest", 48, false, "counts in the header"},
                                           Refusal{"AValue", 64 + 1000, false, "checksum"},
                                           Refusal{"Truncated", 64 + 1000, true, "holds"},
                                           Refusal{"NoHeader", 10, true, "no TARNSOLV header"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Solve, ReportsProgressAndStopsWhenCancelled) {
  std::uint64_t last = 0, total = 0;
  const Solved solved = Solve(RuleSet::kTigerGoat, 2, 5, [&](std::uint64_t done, std::uint64_t t) {
    EXPECT_GE(done, last);
    last = done;
    total = t;
  });
  ASSERT_TRUE(solved.table);
  EXPECT_EQ(last, total);
  EXPECT_GT(total, 0u);

  std::atomic<bool> cancel{false};
  int reports = 0;
  const Solved stopped = Solve(
      RuleSet::kTigerGoat, 2, 5,
      [&](std::uint64_t, std::uint64_t) {
        ++reports;
        cancel = true;
      },
      &cancel);
  EXPECT_FALSE(stopped.table);
  EXPECT_EQ(stopped.error, "cancelled");
  EXPECT_EQ(reports, 1);
}

TEST(SolvedTable, ProbesOnlyWhatItHolds) {
  const SolvedTable& table = TigerGoatTriangles();
  const Variant local{RuleSet::kTigerGoat, 2, kNear, Captures::kChain};
  EXPECT_TRUE(table.Probe(Compose(local, {9}, {23, 24, 25})));
  EXPECT_FALSE(table.Probe(Compose(local, {9}, {23, 24, 25, 27, 28, 29, 30})));  // seven goats
  Variant online = local;
  online.captures = Captures::kEndTurn;
  EXPECT_FALSE(table.Probe(Compose(online, {9}, {23, 24, 25})));
  EXPECT_FALSE(table.Probe(Compose({RuleSet::kTigerGoat, 1, kNear, Captures::kChain}, {9}, {23})));
  // The goats to move with none left have lost; the tiger to move with none left is no match.
  EXPECT_EQ(table.Probe(Compose(local, {9}, {}, kFar)), (Outcome{Result::kLoss, 0}));
  EXPECT_FALSE(table.Probe(Compose(local, {9}, {}, kNear)));
}

// Perfect from random positions of the table, against each other level, on either side: a won
// position is won within the table's turns, a drawn one is never lost.
TEST(Perfect, NeverEndsWorseThanTheTableSays) {
  const SolvedTable& table = TigerGoatTriangles();
  Random pick(31);
  int won = 0, drawn = 0;
  for (int game = 0; game < 5000 && (won < 40 || drawn < 40); ++game) {
    const Position start = table.index().PositionAt(
        static_cast<std::uint64_t>(pick.Below(static_cast<int>(table.index().Size()))));
    const Outcome promised = *table.Probe(start);
    if (promised.result == Result::kLoss || (promised.result == Result::kWin ? won : drawn) == 40)
      continue;
    Computer perfect(Level::kPerfect, 1, 12);
    perfect.UseTable(&table);
    Computer other(static_cast<Level>(game % 3), static_cast<std::uint64_t>(game), 12);
    SearchLimits limits;
    limits.nodes = 300;
    const auto play = [&limits](Computer& c) {
      return [&c, &limits](const Position& p, std::span<const std::uint64_t> history) {
        return c.Choose(p, history, limits);
      };
    };
    std::array<ChooseMove, 2> players;
    players[start.toMove] = play(perfect);
    players[Other(start.toMove)] = play(other);
    const MatchRecord record = PlayMatch(start, players);
    SCOPED_TRACE(Describe(start) + " against " + std::string(LevelName(other.level())));
    if (promised.result == Result::kWin) {
      ++won;
      EXPECT_EQ(record.winner, start.toMove);
      EXPECT_LE(record.turns, promised.turns);
    } else {
      ++drawn;
      EXPECT_NE(record.winner, Other(start.toMove));
    }
  }
  EXPECT_EQ(won, 40);
  EXPECT_EQ(drawn, 40);
}

}  // namespace
}  // namespace tarn::rules::testing

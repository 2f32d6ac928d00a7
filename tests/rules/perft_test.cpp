// Perft: the leaves of the move tree from every start position, against a table of counts and
// against a plain walker of the board tables that plays every move out (no sets of points, no
// counting at the last turn) and chains captures the way the match does.
#include <gtest/gtest.h>

#include <array>

#include "rules/perft.h"
#include "variants.h"

namespace tarn::rules::testing {
namespace {

struct PerftRow {
  Variant variant;
  std::vector<std::uint64_t> leaves;  // after 1, 2, ... turns
};

void PrintTo(const PerftRow& row, std::ostream* os) {
  *os << NameOf(row.variant);
}

class PerftTable : public ::testing::TestWithParam<PerftRow> {};

TEST_P(PerftTable, LeavesPerDepth) {
  const PerftRow& row = GetParam();
  Position position = StartPosition(row.variant);
  const Position start = position;
  for (size_t d = 1; d <= row.leaves.size(); ++d)
    EXPECT_EQ(Perft(position, static_cast<int>(d)), row.leaves[d - 1]) << "depth " << d;
  EXPECT_EQ(position, start);
}

constexpr Variant Sixteen(int layout, Captures captures = Captures::kChain) {
  return {RuleSet::kSixteen, layout, kNear, captures};
}
constexpr Variant TigerGoat(int layout, Captures captures = Captures::kChain) {
  return {RuleSet::kTigerGoat, layout, kNear, captures};
}
constexpr Captures kOnline = Captures::kEndTurn;

INSTANTIATE_TEST_SUITE_P(
    StartPositions, PerftTable,
    ::testing::Values(PerftRow{Sixteen(0), {9, 69, 783, 8685, 103901, 1214350}},
                      PerftRow{Sixteen(1), {9, 69, 783, 8685, 102128, 1172832}},
                      PerftRow{Sixteen(2), {3, 3, 9, 51, 276, 1384, 7392}},
                      PerftRow{TigerGoat(0), {3, 27, 72, 1032, 3741, 60410, 236495}},
                      PerftRow{TigerGoat(1), {5, 45, 224, 3037, 13369, 199979}},
                      PerftRow{TigerGoat(2), {5, 15, 54, 379, 1363, 9289, 33042}},
                      // Online the first differences come with the first chances of a chain.
                      PerftRow{Sixteen(0, kOnline), {9, 69, 783, 8685, 104091, 1221603}},
                      PerftRow{Sixteen(1, kOnline), {9, 69, 783, 8685, 102390, 1181744}},
                      PerftRow{Sixteen(2, kOnline), {3, 3, 9, 51, 276, 1384, 7406}},
                      PerftRow{TigerGoat(0, kOnline), {3, 27, 72, 1032, 3741, 60410, 236495}},
                      PerftRow{TigerGoat(1, kOnline), {5, 45, 224, 3037, 13369, 200121}},
                      PerftRow{TigerGoat(2, kOnline), {5, 15, 54, 379, 1363, 9293, 33012}}),
    [](const auto& param) { return NameOf(param.param.variant); });

// The reference: one cell per point, every move played on a copy.
enum Cell : int { kEmptyCell = -1, kNearCell = kNear, kFarCell = kFar };
struct Cells {
  std::array<int, kPointCount + 1> cell;
  int toMove;
};

Cells CellsOf(const Position& position) {
  Cells cells{};
  cells.cell.fill(kEmptyCell);
  for (int k = 1; k <= kPointCount; ++k)
    for (Side side : {kNear, kFar})
      if (position.pieces[side] & Bit(k)) cells.cell[k] = side;
  cells.toMove = position.toMove;
  return cells;
}

// From the landing point, the first capture in direction order, again and again.
void Chain(Cells& cells, int layout, int at) {
  for (int d = 0; d < kDirectionCount; ++d) {
    const int over = NeighbourIn(layout, at, d);
    if (over == 0 || cells.cell[over] == kEmptyCell || cells.cell[over] == cells.cell[at]) continue;
    const int landing = NeighbourIn(layout, over, d);
    if (landing == 0 || cells.cell[landing] != kEmptyCell) continue;
    cells.cell[landing] = cells.cell[at];
    cells.cell[at] = cells.cell[over] = kEmptyCell;
    Chain(cells, layout, landing);
    return;
  }
}

std::uint64_t ReferencePerft(const Cells& cells, const Variant& v, int depth) {
  if (depth == 0) return 1;
  const int mover = cells.toMove, enemy = 1 - mover;
  const bool captures = v.rules == RuleSet::kSixteen || v.tiger == mover;
  std::uint64_t leaves = 0;
  for (int k = 1; k <= kPointCount; ++k) {
    if (cells.cell[k] != mover) continue;
    for (int d = 0; d < kDirectionCount; ++d) {
      const int n = NeighbourIn(v.layout, k, d);
      if (n == 0) continue;
      Cells next = cells;
      next.toMove = enemy;
      next.cell[k] = kEmptyCell;
      if (cells.cell[n] == kEmptyCell) {
        next.cell[n] = mover;
      } else {
        const int landing = NeighbourIn(v.layout, n, d);
        if (!captures || cells.cell[n] != enemy || landing == 0 ||
            cells.cell[landing] != kEmptyCell)
          continue;
        next.cell[n] = kEmptyCell;
        next.cell[landing] = mover;
        if (v.captures == Captures::kChain) Chain(next, v.layout, landing);
      }
      leaves += ReferencePerft(next, v, depth - 1);
    }
  }
  return leaves;
}

class PerftAgainstReference : public ::testing::TestWithParam<Variant> {};

TEST_P(PerftAgainstReference, SameLeavesFromStartAndFromPlayedPositions) {
  const Variant& variant = GetParam();
  Position start = StartPosition(variant);
  EXPECT_EQ(Perft(start, 5), ReferencePerft(CellsOf(start), variant, 5));
  // Thinner boards, where captures and chains are everywhere.
  for (Position& position : PlayedPositions(variant, 4, 30))
    ASSERT_EQ(Perft(position, 3), ReferencePerft(CellsOf(position), variant, 3))
        << Describe(position);
}

INSTANTIATE_TEST_SUITE_P(Variants, PerftAgainstReference, ::testing::ValuesIn(AllVariants()),
                         [](const auto& param) { return NameOf(param.param); });

}  // namespace
}  // namespace tarn::rules::testing

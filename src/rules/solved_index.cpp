/*
 * Turns positions into consecutive numbers and back. The constructor renumbers the layout's points
 * without gaps and lays slices end to end, one for each pair of piece counts and tiger flag.
 * IndexOf finds the slice, then combines the ranks of the mover's set and of the other set
 * renumbered around it; PositionAt undoes each step in reverse. Stored tables depend on this
 * numbering, so the two directions must change together.
 */
#include "rules/solved_index.h"

#include <algorithm>
#include <cassert>

namespace tarn::rules {
namespace {

using Binomials = std::array<std::array<std::uint64_t, kPointCount + 1>, kPointCount + 1>;
// Pascal's triangle. Entries with k > n stay 0, which SetOfRank relies on.
constexpr Binomials BuildBinomials() {
  Binomials c{};
  for (int n = 0; n <= kPointCount; ++n) {
    c[n][0] = 1;
    for (int k = 1; k <= n; ++k) c[n][k] = c[n - 1][k - 1] + (k <= n - 1 ? c[n - 1][k] : 0);
  }
  return c;
}
constexpr Binomials kChoose = BuildBinomials();

// The colex rank of a set of small numbers: the sum of C(p, i) over its members p, the i-th
// smallest counting from 1.
std::uint64_t RankOf(std::uint64_t set) {
  // For {1, 3, 4}: C(1,1) + C(3,2) + C(4,3) = 1 + 3 + 4 = 8.
  std::uint64_t rank = 0;
  int i = 1;
  for (; set; set &= set - 1) rank += kChoose[Lowest(set)][i++];
  return rank;
}

// The inverse of RankOf, largest member first: each step takes the largest p with C(p, i) <= rank.
// Rank 8 with 3 members gives 4 (leaving 4), 3 (leaving 1), then 1. The rank must be below
// C(kPointCount, count), or the search runs past the table.
std::uint64_t SetOfRank(std::uint64_t rank, int count) {
  std::uint64_t set = 0;
  for (int i = count; i >= 1; --i) {
    // C(i - 1, i) is 0, so this start fits any rank and the subtraction cannot wrap.
    int p = i - 1;
    while (kChoose[p + 1][i] <= rank) ++p;
    rank -= kChoose[p][i];
    set |= std::uint64_t{1} << p;
  }
  return set;
}

// `set` with the members of `taken` removed from the numbering: each member moves down by the
// number of taken ones below it.
std::uint64_t Squeeze(std::uint64_t set, std::uint64_t taken) {
  // The sets must be disjoint. With {0, 3} taken, {2, 5} becomes {1, 3}.
  std::uint64_t squeezed = 0;
  for (; set; set &= set - 1) {
    const int p = Lowest(set);
    squeezed |= std::uint64_t{1} << (p - Count(taken & ((std::uint64_t{1} << p) - 1)));
  }
  return squeezed;
}

// The inverse: the i-th member of `set` becomes the i-th number not in `taken`.
std::uint64_t Unsqueeze(std::uint64_t set, std::uint64_t taken) {
  std::uint64_t spread = 0;
  // Both carry over between members, which come in ascending order, so one pass over the points is
  // enough.
  int free = -1, p = 0;
  for (; set; set &= set - 1) {
    const int target = Lowest(set);
    for (; free < target; ++p)
      if (!(taken & (std::uint64_t{1} << p))) ++free;
    // The loop steps p once past the free number it just counted.
    spread |= std::uint64_t{1} << (p - 1);
  }
  return spread;
}

}  // namespace

PositionIndex::PositionIndex(RuleSet rules, int layout, int maxPieces)
    : rules_(rules), layout_(layout), maxPieces_(maxPieces), points_(0) {
  ForEachPoint(kInPlay[layout], [&](int k) {
    compact_[k] = static_cast<std::uint8_t>(points_);
    spread_[points_++] = static_cast<std::uint8_t>(k);
  });
  // Zero would name the first slice, so the empty cells need -1.
  for (auto& row : sliceOf_)
    for (auto& cell : row) cell = {-1, -1};
  // Groups by the pieces on the board, fewest first; each holds its counts with either side to
  // move.
  for (int total = 2; total <= std::min(2 * maxPieces, points_); ++total)
    for (int fewer = 1; 2 * fewer <= total; ++fewer) {
      // Since `fewer` is at most half of `total`, each pair of counts comes up once. With
      // maxPieces 2, the sixteen-pieces groups are 1-1, 1-2 with 2-1, and 2-2.
      const int more = total - fewer;
      if (more > maxPieces) continue;
      const std::uint64_t begin = size_;
      if (rules == RuleSet::kTigerGoat) {
        if (fewer != 1) continue;
        // Both slices are needed even at one against one, where only the flag tells them apart.
        AddSlice(1, more, true);
        AddSlice(more, 1, false);
      } else {
        AddSlice(fewer, more, false);
        // With equal counts, either side to move falls into the same slice, so a second one would
        // number the positions twice.
        if (more != fewer) AddSlice(more, fewer, false);
      }
      groups_.push_back({begin, size_});
    }
}

// Appends at the current end, so `begin` ascends through slices_, as the binary search in
// PositionAt requires.
void PositionIndex::AddSlice(int first, int second, bool moverIsTiger) {
  const std::uint64_t secondRanks = kChoose[points_ - first][second];
  sliceOf_[first][second][moverIsTiger] = static_cast<int>(slices_.size());
  slices_.push_back({size_, first, second, moverIsTiger, secondRanks});
  size_ += kChoose[points_][first] * secondRanks;
}

// The capture rule is not compared here; SolvedTable::Probe does that.
std::optional<std::uint64_t> PositionIndex::IndexOf(const Position& position) const {
  if (position.variant.rules != rules_ || position.variant.layout != layout_) return std::nullopt;
  const Bitboard mover = position.pieces[position.toMove];
  const Bitboard other = position.pieces[Other(position.toMove)];
  const bool moverIsTiger =
      rules_ == RuleSet::kTigerGoat && position.variant.tiger == position.toMove;
  const int first = Count(mover), second = Count(other);
  if (first == 0 || second == 0) return std::nullopt;
  const int slice = sliceOf_[first][second][moverIsTiger];
  if (slice < 0) return std::nullopt;
  const auto compact = [&](Bitboard set) {
    std::uint64_t packed = 0;
    ForEachPoint(set, [&](int k) { packed |= std::uint64_t{1} << compact_[k]; });
    return packed;
  };
  const std::uint64_t firstSet = compact(mover);
  const Slice& s = slices_[static_cast<std::size_t>(slice)];
  // With 6 second ranks, first rank 2 and second rank 4 give offset 16; PositionAt gets them back
  // as 16 / 6 and 16 % 6.
  return s.begin + RankOf(firstSet) * s.secondRanks + RankOf(Squeeze(compact(other), firstSet));
}

Position PositionIndex::PositionAt(std::uint64_t index) const {
  assert(index < size_);
  // Finds the first slice that starts after the index; the one before it holds the index, and
  // exists because the first slice starts at 0.
  const auto after = std::upper_bound(slices_.begin(), slices_.end(), index,
                                      [](std::uint64_t i, const Slice& s) { return i < s.begin; });
  const Slice& s = *(after - 1);
  const std::uint64_t offset = index - s.begin;
  const std::uint64_t firstSet = SetOfRank(offset / s.secondRanks, s.first);
  const std::uint64_t secondSet = Unsqueeze(SetOfRank(offset % s.secondRanks, s.second), firstSet);
  const auto spread = [&](std::uint64_t packed) {
    Bitboard set = 0;
    for (; packed; packed &= packed - 1) set |= Bit(spread_[Lowest(packed)]);
    return set;
  };
  Position position;
  // The sixteen-pieces game has no tiger: its variant keeps the default side.
  position.variant = {rules_, layout_, s.moverIsTiger || rules_ == RuleSet::kSixteen ? kNear : kFar,
                      Captures::kChain};
  position.pieces[kNear] = spread(firstSet);
  position.pieces[kFar] = spread(secondSet);
  position.toMove = kNear;
  // Comes last, since the hash depends on the pieces and the side to move.
  Rehash(position);
  return position;
}

}  // namespace tarn::rules

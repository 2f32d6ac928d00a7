// What the board tables promise, proved when the library compiles.
#include "rules/board.h"
#include "rules/links.h"

namespace tarn::rules {
namespace {

constexpr int Sign(int v) {
  return (v > 0) - (v < 0);
}

// The column and row steps of each direction, as the near player sees them.
constexpr std::array<Spot, kDirectionCount> kHeading = {
    {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};

// The left-right mirror: same row, column 4 - c; t and b stay, tr swaps with lt, and so on.
constexpr int MirrorDirection(int d) {
  return (kDirectionCount - d) % kDirectionCount;
}
constexpr int Mirror(int k) {
  const Spot spot = SpotOf(k);
  for (int m = 1; m <= kPointCount; ++m)
    if (SpotOf(m).row == spot.row && SpotOf(m).column == 4 - spot.column) return m;
  return 0;
}

constexpr bool EveryLinkReversesOverTheSameLine() {
  for (int k = 1; k <= kPointCount; ++k)
    for (int d = 0; d < kDirectionCount; ++d) {
      const int n = kNeighbours[k][d], line = kLinesByPoint[k][d];
      if ((n == 0) != (line == 0)) return false;
      if (n == 0) continue;
      if (kNeighbours[n][Opposite(d)] != k || kLinesByPoint[n][Opposite(d)] != line) return false;
    }
  return true;
}

// Each line joins two neighbours, and the 76 lines are all the links there are.
constexpr bool LinesAreExactlyTheLinks() {
  int links = 0;
  for (int k = 1; k <= kPointCount; ++k)
    for (int d = 0; d < kDirectionCount; ++d) links += kNeighbours[k][d] != 0;
  for (int n = 1; n <= kLineCount; ++n) {
    const Line& line = kLines[n];
    if (line.low >= line.high || kNeighbours[line.low][line.dir] != line.high) return false;
  }
  return links == 2 * kLineCount;
}

constexpr bool LinksPointTheWayTheirDirectionSays() {
  for (int k = 1; k <= kPointCount; ++k)
    for (int d = 0; d < kDirectionCount; ++d) {
      const int n = kNeighbours[k][d];
      if (n == 0) continue;
      const Spot from = SpotOf(k), to = SpotOf(n);
      if (Sign(to.column - from.column) != kHeading[d].column ||
          Sign(to.row - from.row) != kHeading[d].row)
        return false;
    }
  return true;
}

constexpr bool SymmetricUnderHalfTurn() {
  for (int m = 0; m < kLayoutCount; ++m)
    for (int k = 1; k <= kPointCount; ++k)
      for (int d = 0; d < kDirectionCount; ++d) {
        const int n = NeighbourIn(m, k, d), turned = NeighbourIn(m, HalfTurn(k), Opposite(d));
        if (n == 0 ? turned != 0 : turned != HalfTurn(n)) return false;
      }
  return true;
}

constexpr bool SymmetricUnderMirror() {
  for (int m = 0; m < kLayoutCount; ++m)
    for (int k = 1; k <= kPointCount; ++k) {
      if (Mirror(k) == 0) return false;
      for (int d = 0; d < kDirectionCount; ++d) {
        const int n = NeighbourIn(m, k, d),
                  mirrored = NeighbourIn(m, Mirror(k), MirrorDirection(d));
        if (n == 0 ? mirrored != 0 : mirrored != Mirror(n)) return false;
      }
    }
  return true;
}

constexpr bool StartsFaceEachOther() {
  for (int m = 0; m < kLayoutCount; ++m) {
    const Bitboard both = kNearStart[m] | kFarStart[m] | kNearTigerStart[m] | kFarTigerStart[m];
    if ((both & ~kInPlay[m]) || (kNearStart[m] & kFarStart[m])) return false;
    if (HalfTurnPoints(kNearStart[m]) != kFarStart[m]) return false;
    if (HalfTurnPoints(kNearTigerStart[m]) != kFarTigerStart[m]) return false;
    if ((kNearTigerStart[m] & ~kNearStart[m]) || Count(kNearTigerStart[m]) != 1) return false;
  }
  return Count(kNearStart[0]) == 16 && Count(kNearStart[1]) == 10 && Count(kNearStart[2]) == 8;
}

constexpr int LinesInPlay(int layout) {
  int lines = 0;
  for (int n = 1; n <= kLineCount; ++n) lines += LineInPlay(layout, n);
  return lines;
}

constexpr bool HidesExactly(int layout, std::initializer_list<std::array<int, 2>> hiddenRanges) {
  std::array<bool, kLineCount + 1> hidden{};
  for (const auto& [first, last] : hiddenRanges)
    for (int n = first; n <= last; ++n) hidden[n] = true;
  for (int n = 1; n <= kLineCount; ++n)
    if (LineInPlay(layout, n) == hidden[n]) return false;
  return true;
}

// From any point the eight neighbours and the eight points beyond them are all different, so a
// move is named by its two points, as the match's destination lists name it.
constexpr bool DestinationsNameTheirMove() {
  for (int k = 1; k <= kPointCount; ++k) {
    Bitboard seen = Bit(k);
    for (int d = 0; d < kDirectionCount; ++d) {
      const int n = kNeighbours[k][d];
      if (n == 0) continue;
      const int beyond = kNeighbours[n][d];
      if (seen & Bit(n) || (beyond != 0 && (seen & Bit(beyond)))) return false;
      seen |= Bit(n) | (beyond != 0 ? Bit(beyond) : 0);
    }
  }
  return true;
}

// Counting moves a group of links at a time sees every link once and every line of three points
// once: such a line runs one way in point numbers, so its lowest point names it.
constexpr bool GroupsCoverEveryLinkAndCapture() {
  int steps = 0, captures = 0, lines = 0;
  for (const StepGroup& group : kStepGroups) steps += Count(group.low);
  for (const JumpGroup& group : kJumpGroups) captures += Count(group.low);
  for (int k = 1; k <= kPointCount; ++k)
    for (int i = 0; i < kPointLinks[k].count; ++i) lines += kPointLinks[k].links[i].beyond != 0;
  return steps == kLineCount && 2 * captures == lines;
}

static_assert(EveryLinkReversesOverTheSameLine());
static_assert(LinesAreExactlyTheLinks());
static_assert(LinksPointTheWayTheirDirectionSays());
static_assert(SymmetricUnderHalfTurn());
static_assert(SymmetricUnderMirror());
static_assert(StartsFaceEachOther());
static_assert(DestinationsNameTheirMove());
static_assert(GroupsCoverEveryLinkAndCapture());
static_assert(Count(kInPlay[0]) == 37 && Count(kInPlay[1]) == 25 && Count(kInPlay[2]) == 17);
static_assert(LinesInPlay(0) == 76 && LinesInPlay(1) == 56 && LinesInPlay(2) == 32);
static_assert(HidesExactly(0, {}));
static_assert(HidesExactly(1, {{1, 10}, {59, 68}}));
static_assert(HidesExactly(
    2, {{1, 10}, {15, 15}, {21, 22}, {25, 28}, {30, 39}, {41, 44}, {47, 48}, {54, 54}, {59, 68}}));

}  // namespace
}  // namespace tarn::rules

// The board's links rearranged for move generation: per point, its links in direction order with
// the point beyond each neighbour; and for counting moves of many pieces at once, the links
// grouped by how far apart their point numbers are. Built at compile time from board.h.
#pragma once

#include <array>

#include "rules/board.h"

namespace tarn::rules {

// A link leaving a point: its direction, the neighbour, and the point beyond the neighbour in the
// same direction (0 where there is none), where a capture over the neighbour lands.
struct Link {
  std::uint8_t direction, neighbour, beyond;
};
struct PointLinks {
  std::array<Link, kDirectionCount> links;
  int count;
};

constexpr std::array<PointLinks, kPointCount + 1> BuildPointLinks() {
  std::array<PointLinks, kPointCount + 1> table{};
  for (int k = 1; k <= kPointCount; ++k)
    for (int d = 0; d < kDirectionCount; ++d) {
      const int n = kNeighbours[k][d];
      if (n == 0) continue;
      PointLinks& point = table[k];
      point.links[point.count++] = {static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(n),
                                    kNeighbours[n][d]};
    }
  return table;
}
inline constexpr std::array<PointLinks, kPointCount + 1> kPointLinks = BuildPointLinks();

// Steps whose neighbour is `delta` numbers higher: `low` holds the lower point of each such link.
// The same link read downward is the step from low + delta to low.
struct StepGroup {
  int delta;
  Bitboard low;
};
// Captures along a line of three points low < middle < high, with middle - low = `first` and
// high - middle = `second`: `low` holds the lowest point of each. Read downward they are the
// captures from high over middle to low.
struct JumpGroup {
  int first, second;
  Bitboard low;
};

// The largest difference of point numbers across one link; a larger one would index past the
// tables below and fail to compile.
inline constexpr int kMaxDelta = 6;

constexpr std::array<Bitboard, kMaxDelta + 1> StepsByDelta() {
  std::array<Bitboard, kMaxDelta + 1> low{};
  for (int k = 1; k <= kPointCount; ++k)
    for (int d = 0; d < kDirectionCount; ++d)
      if (const int n = kNeighbours[k][d]; n > k) low[n - k] |= Bit(k);
  return low;
}

constexpr int StepGroupCount() {
  int groups = 0;
  for (Bitboard low : StepsByDelta()) groups += low != 0;
  return groups;
}

constexpr std::array<StepGroup, StepGroupCount()> BuildStepGroups() {
  std::array<StepGroup, StepGroupCount()> groups{};
  int g = 0;
  const auto low = StepsByDelta();
  for (int delta = 1; delta <= kMaxDelta; ++delta)
    if (low[delta]) groups[g++] = {delta, low[delta]};
  return groups;
}
inline constexpr auto kStepGroups = BuildStepGroups();

using JumpTable = std::array<std::array<Bitboard, kMaxDelta + 1>, kMaxDelta + 1>;
constexpr JumpTable JumpsByDeltas() {
  JumpTable low{};
  for (int k = 1; k <= kPointCount; ++k)
    for (int i = 0; i < kPointLinks[k].count; ++i)
      if (const Link& link = kPointLinks[k].links[i];
          link.beyond > link.neighbour && link.neighbour > k)
        low[link.neighbour - k][link.beyond - link.neighbour] |= Bit(k);
  return low;
}

constexpr int JumpGroupCount() {
  int groups = 0;
  for (const auto& row : JumpsByDeltas())
    for (Bitboard low : row) groups += low != 0;
  return groups;
}

constexpr std::array<JumpGroup, JumpGroupCount()> BuildJumpGroups() {
  std::array<JumpGroup, JumpGroupCount()> groups{};
  int g = 0;
  const JumpTable low = JumpsByDeltas();
  for (int first = 1; first <= kMaxDelta; ++first)
    for (int second = 1; second <= kMaxDelta; ++second)
      if (low[first][second]) groups[g++] = {first, second, low[first][second]};
  return groups;
}
inline constexpr auto kJumpGroups = BuildJumpGroups();

}  // namespace tarn::rules

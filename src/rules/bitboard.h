// A set of points in one 64-bit word: bit k is point k (bit 0 and bits 38-63 stay clear).
#pragma once

#include <bit>
#include <cstdint>

namespace tarn::rules {

using Bitboard = std::uint64_t;

constexpr Bitboard Bit(int point) {
  return Bitboard{1} << point;
}

constexpr int Count(Bitboard set) {
  return std::popcount(set);
}

// The lowest point of a non-empty set.
constexpr int Lowest(Bitboard set) {
  return std::countr_zero(set);
}

// Calls visit(k) for every point k of the set, lowest first.
template <class Visit>
constexpr void ForEachPoint(Bitboard set, Visit&& visit) {
  for (; set; set &= set - 1) visit(Lowest(set));
}

// Moves every point of the set by delta point numbers (negative: downward).
constexpr Bitboard Shift(Bitboard set, int delta) {
  return delta >= 0 ? set << delta : set >> -delta;
}

}  // namespace tarn::rules

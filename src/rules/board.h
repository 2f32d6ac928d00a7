// The fixed board: 37 points, their neighbours in the eight directions, the 76 lines, the three
// layouts as masks over the whole board, and the start points. Everything here is constant data;
// board_checks.cpp proves at compile time what the tables promise.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "rules/bitboard.h"

namespace tarn::rules {

inline constexpr int kPointCount = 37;
inline constexpr int kLineCount = 76;
inline constexpr int kDirectionCount = 8;
inline constexpr int kLayoutCount = 3;

// As seen by the near player: t is up, toward the far side (higher point numbers).
enum Direction : int { kT = 0, kTr, kR, kRb, kB, kBl, kL, kLt };

constexpr int Opposite(int d) {
  return (d + 4) % kDirectionCount;
}

// The other device sees the board turned half a turn: point k there is point 38 - k here.
constexpr int HalfTurn(int point) {
  return kPointCount + 1 - point;
}

// Where a point lies: column 0-4 from the left, row 0-8 from the near side. Rows 2-6 are the 5 x 5
// grid (points 7-31); rows 0-1 and 7-8 the triangles beyond its short sides.
struct Spot {
  int column, row;
};
constexpr Spot SpotOf(int k) {
  if (k <= 3) return {(k - 1) * 2, 0};
  if (k <= 6) return {k - 3, 1};
  if (k <= 31) return {(k - 7) % 5, 2 + (k - 7) / 5};
  if (k <= 34) return {k - 31, 7};
  return {(k - 35) * 2, 8};
}

// Point k's neighbour in each direction t, tr, r, rb, b, bl, l, lt; 0 where there is none. Row 0
// is unused so that a point indexes its own row.
using PointTable = std::array<std::array<std::uint8_t, kDirectionCount>, kPointCount + 1>;
// clang-format off
inline constexpr PointTable kNeighbours = {{
    {},
    {0, 4, 2, 0, 0, 0, 0, 0},         {5, 0, 3, 0, 0, 0, 1, 0},      // 1, 2
    {0, 0, 0, 0, 0, 0, 2, 6},         {0, 9, 5, 0, 0, 1, 0, 0},      // 3, 4
    {9, 0, 6, 0, 2, 0, 4, 0},         {0, 0, 0, 3, 0, 0, 5, 9},      // 5, 6
    {12, 13, 8, 0, 0, 0, 0, 0},       {13, 0, 9, 0, 0, 0, 7, 0},     // 7, 8
    {14, 15, 10, 6, 5, 4, 8, 13},     {15, 0, 11, 0, 0, 0, 9, 0},    // 9, 10
    {16, 0, 0, 0, 0, 0, 10, 15},      {17, 0, 13, 0, 7, 0, 0, 0},    // 11, 12
    {18, 19, 14, 9, 8, 7, 12, 17},    {19, 0, 15, 0, 9, 0, 13, 0},   // 13, 14
    {20, 21, 16, 11, 10, 9, 14, 19},  {21, 0, 0, 0, 11, 0, 15, 0},   // 15, 16
    {22, 23, 18, 13, 12, 0, 0, 0},    {23, 0, 19, 0, 13, 0, 17, 0},  // 17, 18
    {24, 25, 20, 15, 14, 13, 18, 23}, {25, 0, 21, 0, 15, 0, 19, 0},  // 19, 20
    {26, 0, 0, 0, 16, 15, 20, 25},    {27, 0, 23, 0, 17, 0, 0, 0},   // 21, 22
    {28, 29, 24, 19, 18, 17, 22, 27}, {29, 0, 25, 0, 19, 0, 23, 0},  // 23, 24
    {30, 31, 26, 21, 20, 19, 24, 29}, {31, 0, 0, 0, 21, 0, 25, 0},   // 25, 26
    {0, 0, 28, 23, 22, 0, 0, 0},      {0, 0, 29, 0, 23, 0, 27, 0},   // 27, 28
    {33, 34, 30, 25, 24, 23, 28, 32}, {0, 0, 31, 0, 25, 0, 29, 0},   // 29, 30
    {0, 0, 0, 0, 26, 25, 30, 0},      {0, 0, 33, 29, 0, 0, 0, 35},   // 31, 32
    {36, 0, 34, 0, 29, 0, 32, 0},     {0, 37, 0, 0, 0, 29, 33, 0},   // 33, 34
    {0, 0, 36, 32, 0, 0, 0, 0},       {0, 0, 37, 0, 33, 0, 35, 0},   // 35, 36
    {0, 0, 0, 0, 0, 34, 36, 0},                                      // 37
}};

// Line n joins low to high, leaving low in direction dir. Entry 0 is unused.
struct Line {
  std::uint8_t low, high, dir;
};
inline constexpr std::array<Line, kLineCount + 1> kLines = {{
    {0, 0, 0},
    {1, 2, kR},    {2, 3, kR},    {1, 4, kTr},   {2, 5, kT},    {3, 6, kLt},    // 1-5
    {4, 5, kR},    {5, 6, kR},    {4, 9, kTr},   {5, 9, kT},    {6, 9, kLt},    // 6-10
    {7, 8, kR},    {8, 9, kR},    {9, 10, kR},   {10, 11, kR},  {7, 12, kT},    // 11-15
    {8, 13, kT},   {9, 13, kLt},  {9, 14, kT},   {9, 15, kTr},  {10, 15, kT},   // 16-20
    {11, 16, kT},  {12, 13, kR},  {13, 14, kR},  {14, 15, kR},  {15, 16, kR},   // 21-25
    {12, 17, kT},  {13, 17, kLt}, {13, 18, kT},  {14, 19, kT},  {15, 20, kT},   // 26-30
    {15, 21, kTr}, {16, 21, kT},  {17, 18, kR},  {18, 19, kR},  {19, 20, kR},   // 31-35
    {20, 21, kR},  {17, 22, kT},  {17, 23, kTr}, {18, 23, kT},  {19, 24, kT},   // 36-40
    {20, 25, kT},  {21, 25, kLt}, {21, 26, kT},  {22, 23, kR},  {23, 24, kR},   // 41-45
    {24, 25, kR},  {25, 26, kR},  {22, 27, kT},  {23, 28, kT},  {23, 29, kTr},  // 46-50
    {24, 29, kT},  {25, 29, kLt}, {25, 30, kT},  {26, 31, kT},  {27, 28, kR},   // 51-55
    {28, 29, kR},  {29, 30, kR},  {30, 31, kR},  {29, 32, kLt}, {29, 33, kT},   // 56-60
    {29, 34, kTr}, {32, 33, kR},  {33, 34, kR},  {32, 35, kLt}, {33, 36, kT},   // 61-65
    {34, 37, kTr}, {35, 36, kR},  {36, 37, kR},  {7, 13, kTr},  {11, 15, kLt},  // 66-70
    {13, 19, kTr}, {15, 19, kLt}, {19, 23, kLt}, {19, 25, kTr}, {23, 27, kLt},  // 71-75
    {25, 31, kTr},                                                              // 76
}};
// clang-format on

// The line table read from both ends: the number of the line leaving point k in direction d.
constexpr PointTable LinesByPoint() {
  PointTable table{};
  for (int n = 1; n <= kLineCount; ++n) {
    const Line& line = kLines[n];
    table[line.low][line.dir] = static_cast<std::uint8_t>(n);
    table[line.high][Opposite(line.dir)] = static_cast<std::uint8_t>(n);
  }
  return table;
}
inline constexpr PointTable kLinesByPoint = LinesByPoint();

constexpr Bitboard PointsOf(std::initializer_list<int> points) {
  Bitboard set = 0;
  for (int k : points) set |= Bit(k);
  return set;
}
constexpr Bitboard PointRange(int first, int last) {
  Bitboard set = 0;
  for (int k = first; k <= last; ++k) set |= Bit(k);
  return set;
}

constexpr Bitboard HalfTurnPoints(Bitboard points) {
  Bitboard turned = 0;
  ForEachPoint(points, [&](int k) { turned |= Bit(HalfTurn(k)); });
  return turned;
}

inline constexpr Bitboard kWholeBoard = PointRange(1, kPointCount);

// The points in play per layout: 0 the whole board, 1 the 5 x 5 grid, 2 two triangles of the grid
// meeting at its centre point 19. A layout keeps exactly the links between two of its points.
inline constexpr std::array<Bitboard, kLayoutCount> kInPlay = {
    kWholeBoard,
    PointRange(7, 31),
    PointsOf({7, 8, 9, 10, 11, 13, 14, 15, 19, 23, 24, 25, 27, 28, 29, 30, 31}),
};

constexpr bool LineInPlay(int layout, int line) {
  const Bitboard ends = Bit(kLines[line].low) | Bit(kLines[line].high);
  return (kInPlay[layout] & ends) == ends;
}

// The neighbour of k in direction d within the layout, or 0.
constexpr int NeighbourIn(int layout, int k, int d) {
  const int n = kNeighbours[k][d];
  return n != 0 && (kInPlay[layout] & Bit(k)) && (kInPlay[layout] & Bit(n)) ? n : 0;
}

// Start points per layout: each side's pieces of the sixteen-pieces game (and the goats), and
// each side's tiger.
inline constexpr std::array<Bitboard, kLayoutCount> kNearStart = {
    PointRange(1, 16), PointRange(7, 16), PointsOf({7, 8, 9, 10, 11, 13, 14, 15})};
inline constexpr std::array<Bitboard, kLayoutCount> kFarStart = {
    PointRange(22, 37), PointRange(22, 31), PointsOf({23, 24, 25, 27, 28, 29, 30, 31})};
inline constexpr std::array<Bitboard, kLayoutCount> kNearTigerStart = {Bit(2), Bit(9), Bit(9)};
inline constexpr std::array<Bitboard, kLayoutCount> kFarTigerStart = {Bit(36), Bit(29), Bit(29)};

}  // namespace tarn::rules

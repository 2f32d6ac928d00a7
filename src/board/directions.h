// Direction keys of the board and the names of its point and line objects.
#pragma once

#include <string>

namespace tarn {

// As seen by the near player: t is up, toward the far side.
enum Direction : int { kT = 0, kTr, kR, kRb, kB, kBl, kL, kLt };
inline constexpr int kDirectionCount = 8;
inline constexpr int kPointCount = 37;
inline constexpr int kLineCount = 76;

constexpr int Opposite(int d) {
  return (d + 4) % kDirectionCount;
}

// Point k, named with the number it has on the other device too ("Vertex_12-26").
inline std::string VertexName(int k) {
  return "Vertex_" + std::to_string(k) + "-" + std::to_string(kPointCount + 1 - k);
}
inline std::string LineName(int n) {
  return "Line_" + std::to_string(n);
}

// Where point k lies: column 0-4 from the left, row 0-8 from the near side. Rows 2-6 are the
// 5 x 5 grid (points 7-31); rows 0-1 and 7-8 the triangles beyond its short sides.
struct PointSpot {
  int column, row;
};
constexpr PointSpot SpotOf(int k) {
  if (k <= 3) return {(k - 1) * 2, 0};
  if (k <= 6) return {k - 3, 1};
  if (k <= 31) return {(k - 7) % 5, 2 + (k - 7) / 5};
  if (k <= 34) return {k - 31, 7};
  return {(k - 35) * 2, 8};
}

}  // namespace tarn

// The fixed board: the neighbour table of the whole board, its 76 lines, what layouts 1 and 2
// hide, and the start points. Layouts 1 and 2 are derived from layout 0 by dropping their hidden
// points and every link that touches one.
#include <cassert>
#include <set>
#include <string>
#include <vector>

#include "board/directions.h"
#include "board/start_points.h"
#include "shell/constants.h"

namespace tarn {
namespace {

using BoardTable = Constants::BoardTable;

// Point k's neighbours in the directions t, tr, r, rb, b, bl, l, lt (row k - 1).
const BoardTable kNeighbours = {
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
};

// Line n joins low to high, leaving low in direction dir.
struct Line {
  // Points count from 1; dir is an index into a table row. Seen from high, the same line leaves in
  // the opposite direction.
  int low, high, dir;
};
const std::vector<Line> kLines = {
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
};

BoardTable LinesByPoint() {
  BoardTable table(kPointCount, std::vector<int>(kDirectionCount, 0));
  for (size_t n = 0; n < kLines.size(); ++n) {
    const Line& line = kLines[n];
    table[line.low - 1][line.dir] = static_cast<int>(n + 1);
    table[line.high - 1][Opposite(line.dir)] = static_cast<int>(n + 1);
  }
  return table;
}

// Leaves points 7 to 31 in play, 25 of the 37.
const std::set<int> kHidden1 = {1, 2, 3, 4, 5, 6, 32, 33, 34, 35, 36, 37};
// The twelve points of kHidden1 and eight more, which leaves 17 in play.
const std::set<int> kHidden2 = {1,  2,  3,  4,  5,  6,  32, 33, 34, 35,
                                36, 37, 12, 16, 17, 18, 20, 21, 22, 26};

// The layout-0 table with every hidden point's row cleared and every entry toward one cleared.
BoardTable WithoutHidden(const BoardTable& full, const std::set<int>& hidden) {
  BoardTable table = full;
  for (int k = 1; k <= kPointCount; ++k)
    for (int d = 0; d < kDirectionCount; ++d) {
      const int n = kNeighbours[k - 1][d];
      if (hidden.contains(k) || (n != 0 && hidden.contains(n))) table[k - 1][d] = 0;
    }
  return table;
}

// Both ends are included: Range(7, 16) gives ten numbers. A first above last gives an empty list.
std::vector<int> Range(int first, int last) {
  std::vector<int> list;
  for (int k = first; k <= last; ++k) list.push_back(k);
  return list;
}

std::vector<std::string> Names(const std::string& prefix, const std::vector<int>& numbers) {
  std::vector<std::string> names;
  for (int n : numbers) names.push_back(prefix + std::to_string(n));
  return names;
}

std::vector<std::string> PointNames(const std::vector<int>& points) {
  std::vector<std::string> names;
  for (int k : points) names.push_back(VertexName(k));
  return names;
}

// The call has to name T, as in Join<std::string>, because it cannot be deduced from a braced
// list. Order is kept and duplicates stay.
template <class T>
std::vector<T> Join(std::vector<std::vector<T>> parts) {
  std::vector<T> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The same points as kHidden1, kept as a list because it fixes the order of the names below;
// change the two together.
const std::vector<int> kHideOrder1 = {1, 2, 3, 4, 5, 6, 32, 33, 34, 35, 36, 37};

}  // namespace

// These definitions read kNeighbours, kLines and the hidden sets while the program starts, and
// within one source file such variables are set up from top to bottom, so they have to stay below
// them. Start-up code in another source file cannot count on these tables being filled yet.
const BoardTable Constants::listVertexInfo_0 = kNeighbours;
const BoardTable Constants::listVertexInfo_1 = WithoutHidden(kNeighbours, kHidden1);
const BoardTable Constants::listVertexInfo_2 = WithoutHidden(kNeighbours, kHidden2);
const BoardTable Constants::listEdgeInfo_0 = LinesByPoint();
const BoardTable Constants::listEdgeInfo_1 = WithoutHidden(LinesByPoint(), kHidden1);
const BoardTable Constants::listEdgeInfo_2 = WithoutHidden(LinesByPoint(), kHidden2);

// The two sides mirror each other in the three layouts: point k of one answers to 38 - k of the
// other, such as 7 and 31 or 15 and 23. Points 17 to 21 belong to neither side.
const std::vector<int> Constants::listYouVertexs_0 = Range(1, 16);
const std::vector<int> Constants::listYouVertexs_1 = Range(7, 16);
// Layout 1's points without 12 and 16, which kHidden2 hides; the other side loses 22 and 26 in the
// same way.
const std::vector<int> Constants::listYouVertexs_2 = {7, 8, 9, 10, 11, 13, 14, 15};
const std::vector<int> Constants::listOppVertexs_0 = Range(22, 37);
const std::vector<int> Constants::listOppVertexs_1 = Range(22, 31);
const std::vector<int> Constants::listOppVertexs_2 = {23, 24, 25, 27, 28, 29, 30, 31};
// Point 2 is hidden in layouts 1 and 2, so the start moves to 9 there. These points also stand in
// the longer lists above.
const std::vector<int> Constants::listYouTigerVertexs_0 = {2};
const std::vector<int> Constants::listYouTigerVertexs_1 = {9};
const std::vector<int> Constants::listYouTigerVertexs_2 = {9};
const std::vector<int> Constants::listOppTigerVertexs_0 = {36};
const std::vector<int> Constants::listOppTigerVertexs_1 = {29};
const std::vector<int> Constants::listOppTigerVertexs_2 = {29};

const std::vector<std::string> Constants::listHideVertexs_1 = PointNames(kHideOrder1);
// The same points as kHidden2 in another order; a change to one needs the other.
const std::vector<std::string> Constants::listHideVertexs_2 =
    Join<std::string>({PointNames(kHideOrder1), PointNames({12, 16, 17, 18, 26, 22, 21, 20})});
const std::vector<std::string> Constants::listHideEdge_1 =
    Join<std::string>({Names("Line_", Range(1, 10)), Names("Line_", Range(59, 68))});
const std::vector<std::string> Constants::listHideEdge_2 =
    Join<std::string>({Names("Line_", Range(1, 10)), Names("Line_", {15, 22, 25, 26, 27, 28}),
                       Names("Line_", Range(30, 39)), Names("Line_", Range(41, 44)),
                       Names("Line_", {47, 48, 54, 21}), Names("Line_", Range(59, 68))});

// Returns a reference to the constant list itself, not a copy. For example, StartPoints(false,
// true, 1) picks oppTiger[1], which is {29}.
const std::vector<int>& StartPoints(bool bMe, bool tiger, int layout) {
  using C = Constants;
  static const std::vector<int>* you[] = {&C::listYouVertexs_0, &C::listYouVertexs_1,
                                          &C::listYouVertexs_2};
  static const std::vector<int>* opp[] = {&C::listOppVertexs_0, &C::listOppVertexs_1,
                                          &C::listOppVertexs_2};
  static const std::vector<int>* youTiger[] = {&C::listYouTigerVertexs_0, &C::listYouTigerVertexs_1,
                                               &C::listYouTigerVertexs_2};
  static const std::vector<int>* oppTiger[] = {&C::listOppTigerVertexs_0, &C::listOppTigerVertexs_1,
                                               &C::listOppTigerVertexs_2};
  // Keeps the index inside the three-entry arrays: a layout of -1 or 3 gets the lists of layout 0.
  const int m = layout >= 0 && layout <= 2 ? layout : 0;
  if (tiger) return bMe ? *youTiger[m] : *oppTiger[m];
  return bMe ? *you[m] : *opp[m];
}

}  // namespace tarn

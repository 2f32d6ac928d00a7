// The board tables of the match scene, read off the rules core: each layout's neighbours and
// lines (0 where the layout hides the point or the link), the start points, and the names of
// what layouts 1 and 2 hide, in the order they are hidden.
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/names.h"
#include "shell/constants.h"

namespace tarn {
namespace {

using BoardTable = Constants::BoardTable;

// Points count from 1 and rows from 0, so point k is found in row k - 1, with one column for each
// direction. The entries themselves are point numbers, so one has to be subtracted again before
// following a neighbour.
BoardTable NeighboursIn(int layout) {
  BoardTable table(rules::kPointCount, std::vector<int>(rules::kDirectionCount, 0));
  for (int k = 1; k <= rules::kPointCount; ++k)
    for (int d = 0; d < rules::kDirectionCount; ++d)
      table[k - 1][d] = rules::NeighbourIn(layout, k, d);
  return table;
}

BoardTable LinesIn(int layout) {
  BoardTable table(rules::kPointCount, std::vector<int>(rules::kDirectionCount, 0));
  for (int k = 1; k <= rules::kPointCount; ++k)
    for (int d = 0; d < rules::kDirectionCount; ++d) {
      const int n = rules::kLinesByPoint[k][d];
      table[k - 1][d] = n != 0 && rules::LineInPlay(layout, n) ? n : 0;
    }
  return table;
}

std::vector<int> Points(rules::Bitboard set) {
  std::vector<int> points;
  rules::ForEachPoint(set, [&](int k) { points.push_back(k); });
  return points;
}

// Both ends are included, so Range(1, 10) gives ten numbers; a first above last gives an empty
// list.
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
  for (int k : points) names.push_back(rules::PointName(k));
  return names;
}

// Appends the parts in the order given and keeps duplicates. Callers name T themselves because it
// cannot be deduced from nested braces.
template <class T>
std::vector<T> Join(std::vector<std::vector<T>> parts) {
  std::vector<T> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Has to stay above the constants that use it: within one source file such objects are initialised
// from top to bottom, and a later definition would be read before it is filled.
const std::vector<int> kHideOrder1 = {1, 2, 3, 4, 5, 6, 32, 33, 34, 35, 36, 37};

}  // namespace

// These tables are computed during static initialisation. The order between source files is not
// fixed, so another file's static initialiser must not read them.
const BoardTable Constants::listVertexInfo_0 = NeighboursIn(0);
const BoardTable Constants::listVertexInfo_1 = NeighboursIn(1);
const BoardTable Constants::listVertexInfo_2 = NeighboursIn(2);
const BoardTable Constants::listEdgeInfo_0 = LinesIn(0);
const BoardTable Constants::listEdgeInfo_1 = LinesIn(1);
const BoardTable Constants::listEdgeInfo_2 = LinesIn(2);

// The index is the layout. "You" is the near side of the rules core and "Opp" the far side, here
// and in the tiger lists below.
const std::vector<int> Constants::listYouVertexs_0 = Points(rules::kNearStart[0]);
const std::vector<int> Constants::listYouVertexs_1 = Points(rules::kNearStart[1]);
const std::vector<int> Constants::listYouVertexs_2 = Points(rules::kNearStart[2]);
const std::vector<int> Constants::listOppVertexs_0 = Points(rules::kFarStart[0]);
const std::vector<int> Constants::listOppVertexs_1 = Points(rules::kFarStart[1]);
const std::vector<int> Constants::listOppVertexs_2 = Points(rules::kFarStart[2]);
const std::vector<int> Constants::listYouTigerVertexs_0 = Points(rules::kNearTigerStart[0]);
const std::vector<int> Constants::listYouTigerVertexs_1 = Points(rules::kNearTigerStart[1]);
const std::vector<int> Constants::listYouTigerVertexs_2 = Points(rules::kNearTigerStart[2]);
const std::vector<int> Constants::listOppTigerVertexs_0 = Points(rules::kFarTigerStart[0]);
const std::vector<int> Constants::listOppTigerVertexs_1 = Points(rules::kFarTigerStart[1]);
const std::vector<int> Constants::listOppTigerVertexs_2 = Points(rules::kFarTigerStart[2]);

// Twelve names, for points 1 to 6 and 32 to 37. The hide lists are written out by hand, not worked
// out from the rules core, so a change to a layout there has to be repeated here.
const std::vector<std::string> Constants::listHideVertexs_1 = PointNames(kHideOrder1);
// Layout 2 hides the same twelve points first and then eight more, twenty in all. The eight are
// not in numeric order, and sorting them would change the order of hiding.
const std::vector<std::string> Constants::listHideVertexs_2 =
    Join<std::string>({PointNames(kHideOrder1), PointNames({12, 16, 17, 18, 26, 22, 21, 20})});
// Twenty lines, Line_1 to Line_10 and Line_59 to Line_68.
const std::vector<std::string> Constants::listHideEdge_1 =
    Join<std::string>({Names("Line_", Range(1, 10)), Names("Line_", Range(59, 68))});
// The parts add up to 10 + 6 + 10 + 4 + 4 + 10 = 44 lines with no number twice. All twenty of
// layout 1 are among them, but split between the start and the end, so the first twenty entries
// are not layout 1's list.
const std::vector<std::string> Constants::listHideEdge_2 =
    Join<std::string>({Names("Line_", Range(1, 10)), Names("Line_", {15, 22, 25, 26, 27, 28}),
                       Names("Line_", Range(30, 39)), Names("Line_", Range(41, 44)),
                       Names("Line_", {47, 48, 54, 21}), Names("Line_", Range(59, 68))});

}  // namespace tarn

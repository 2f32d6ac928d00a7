// The board tables: the links of every layout, their symmetry, what layouts 1 and 2 hide, the
// start points, and the geometry the point numbering stands for.
#include <gtest/gtest.h>

#include <set>

#include "board/directions.h"
#include "shell/constants.h"

namespace tarn {
namespace {

using Table = Constants::BoardTable;

// Refers to the tables in Constants without copying them. hidden is written out by hand, so the
// tables are checked against a separate statement of what each layout leaves out.
struct Layout {
  int number;
  const Table& points;
  const Table& lines;
  std::set<int> hidden;
};

// Built on the first call and kept, so the returned reference stays good. Each layout stands at
// the index of its own number, which lets tests write Layouts()[layout]. Layout 2 hides the 12
// points of layout 1 and 8 more.
const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {0, Constants::listVertexInfo_0, Constants::listEdgeInfo_0, {}},
      {1,
       Constants::listVertexInfo_1,
       Constants::listEdgeInfo_1,
       {1, 2, 3, 4, 5, 6, 32, 33, 34, 35, 36, 37}},
      {2, Constants::listVertexInfo_2, Constants::listEdgeInfo_2, {1,  2,  3,  4,  5,  6,  32,
                                                                   33, 34, 35, 36, 37, 12, 16,
                                                                   17, 18, 20, 21, 22, 26}},
  };
  return layouts;
}

// The numbers of the lines a table uses. 0 means no link and is left out, and the set merges the
// two entries a line has, one from each end.
std::set<int> LinesOf(const Table& lines) {
  std::set<int> in;
  for (const auto& row : lines)
    for (int n : row)
      if (n) in.insert(n);
  return in;
}

// A piece must be able to go back the way it came. In layout 0 direction t leads from 9 to 14, so
// direction b must lead from 14 to 9 over the same line number.
TEST(BoardTables, EveryLinkReversesOverTheSameLine) {
  for (const Layout& l : Layouts()) {
    ASSERT_EQ(l.points.size(), 37u);
    ASSERT_EQ(l.lines.size(), 37u);
    for (int k = 1; k <= 37; ++k)
      for (int d = 0; d < 8; ++d) {
        // Names the place for every check below, none of which has a message of its own.
        SCOPED_TRACE("layout " + std::to_string(l.number) + " point " + std::to_string(k) +
                     " direction " + std::to_string(d));
        const int n = l.points[k - 1][d];
        const int line = l.lines[k - 1][d];
        if (n == 0) {
          EXPECT_EQ(line, 0);
          // Without a link there is no way back to check, and n - 1 would index before the start
          // of the table.
          continue;
        }
        EXPECT_EQ(l.points[n - 1][Opposite(d)], k);
        EXPECT_NE(line, 0);
        EXPECT_EQ(l.lines[n - 1][Opposite(d)], line);
      }
  }
}

// Each line is entered in the table once from either end, so its number must turn up twice. A
// number used for two different lines would be counted four times, and one entered at a single end
// once.
TEST(BoardTables, EveryLineJoinsExactlyTwoPoints) {
  std::map<int, int> ends;
  for (const auto& row : Constants::listEdgeInfo_0)
    for (int n : row)
      if (n) ++ends[n];
  ASSERT_EQ(ends.size(), 76u);
  for (const auto& [line, count] : ends) {
    EXPECT_GE(line, 1);
    EXPECT_LE(line, 76);
    EXPECT_EQ(count, 2) << "line " << line;
  }
}

// This symmetry is what lets a device replay a move sent from the other side of the board. In
// layout 0, 9 leads t to 14, so 29 must lead b to 24.
TEST(BoardTables, TurningTheBoardMapsKTo38MinusK) {
  for (const Layout& l : Layouts())
    for (int k = 1; k <= 37; ++k)
      for (int d = 0; d < 8; ++d) {
        const int n = l.points[k - 1][d];
        // 38 - k - 1 is the zero-based row of point 38 - k. A missing link must be missing on the
        // turned board as well, so 0 maps to 0 and not to 38.
        const int turned = l.points[38 - k - 1][Opposite(d)];
        EXPECT_EQ(turned, n ? 38 - n : 0) << "layout " << l.number << " point " << k << " d " << d;
      }
  for (int k = 1; k <= 37; ++k) {
    // The far device's name of point k, numbers swapped, names point 38 - k here.
    const std::string name = VertexName(k);
    // For k = 12 the name "Vertex_12-26" turns into "Vertex_26-12", which is this board's name for
    // point 26.
    const std::string far = "Vertex_" + std::to_string(38 - k) + "-" + std::to_string(k);
    EXPECT_EQ(far, VertexName(38 - k));
    EXPECT_EQ(name, "Vertex_" + std::to_string(k) + "-" + std::to_string(38 - k));
  }
}

TEST(BoardTables, LayoutsOneAndTwoAreLayoutZeroWithoutTheirHiddenPoints) {
  for (const Layout& l : Layouts()) {
    for (int k = 1; k <= 37; ++k)
      for (int d = 0; d < 8; ++d) {
        const int full = Constants::listVertexInfo_0[k - 1][d];
        // A link goes when either of its ends is hidden. full is tested first, since 0 is no
        // point. Layout 0 hides nothing, so it is simply compared with itself.
        const bool hidden = l.hidden.contains(k) || (full && l.hidden.contains(full));
        EXPECT_EQ(l.points[k - 1][d], hidden ? 0 : full) << "layout " << l.number << " point " << k;
        EXPECT_EQ(l.lines[k - 1][d], hidden ? 0 : Constants::listEdgeInfo_0[k - 1][d]);
      }
    // The hidden lines are exactly those that touch a hidden point.
    std::set<int> touching;
    // Collected from the full board, because the layout's own table no longer holds these lines.
    for (int k : l.hidden)
      for (int n : Constants::listEdgeInfo_0[k - 1])
        if (n) touching.insert(n);
    std::set<int> shown = LinesOf(l.lines);
    // Unequal means that exactly one holds: each of the 76 lines is either shown or touches a
    // hidden point, never both or neither.
    for (int n = 1; n <= 76; ++n) EXPECT_NE(shown.contains(n), touching.contains(n)) << n;
  }
  // Of the 76 lines layout 1 loses 20 and layout 2 loses 44, leaving 56 and 32.
  EXPECT_EQ(LinesOf(Constants::listEdgeInfo_1).size(), 56u);
  EXPECT_EQ(LinesOf(Constants::listEdgeInfo_2).size(), 32u);
}

// The lists are compared as vectors, so order counts and not only content. Layout 2's points are
// those of layout 1 with eight more appended.
TEST(BoardTables, HideListsNameTheHiddenObjectsInOrder) {
  const std::vector<std::string> points1 = {
      "Vertex_1-37", "Vertex_2-36", "Vertex_3-35", "Vertex_4-34", "Vertex_5-33", "Vertex_6-32",
      "Vertex_32-6", "Vertex_33-5", "Vertex_34-4", "Vertex_35-3", "Vertex_36-2", "Vertex_37-1"};
  EXPECT_EQ(Constants::listHideVertexs_1, points1);
  std::vector<std::string> points2 = points1;
  for (const char* name : {"Vertex_12-26", "Vertex_16-22", "Vertex_17-21", "Vertex_18-20",
                           "Vertex_26-12", "Vertex_22-16", "Vertex_21-17", "Vertex_20-18"})
    points2.push_back(name);
  EXPECT_EQ(Constants::listHideVertexs_2, points2);

  // Writes out ranges of line numbers, both ends included: {15, 15} gives just "Line_15".
  auto lines = [](std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<std::string> names;
    for (auto [first, last] : ranges)
      for (int n = first; n <= last; ++n) names.push_back("Line_" + std::to_string(n));
    return names;
  };
  EXPECT_EQ(Constants::listHideEdge_1, lines({{1, 10}, {59, 68}}));
  EXPECT_EQ(Constants::listHideEdge_2, lines({{1, 10},
                                              {15, 15},
                                              {22, 22},
                                              {25, 28},
                                              {30, 39},
                                              {41, 44},
                                              {47, 48},
                                              {54, 54},
                                              {21, 21},
                                              {59, 68}}));
  EXPECT_EQ(Constants::listHideEdge_2.size(), 44u);

  // Each list hides exactly what its layout's tables leave out.
  for (int layout : {1, 2}) {
    const Layout& l = Layouts()[layout];
    const auto& hideLines = layout == 1 ? Constants::listHideEdge_1 : Constants::listHideEdge_2;
    const std::set<int> shown = LinesOf(l.lines);
    std::set<int> hiddenLines;
    // Cuts off the five characters of "Line_", so "Line_21" becomes 21.
    for (const std::string& name : hideLines) hiddenLines.insert(std::stoi(name.substr(5)));
    // A set drops repeats, so equal sizes show that no line is named twice.
    EXPECT_EQ(hiddenLines.size(), hideLines.size());
    for (int n = 1; n <= 76; ++n) EXPECT_NE(hiddenLines.contains(n), shown.contains(n)) << n;
    const auto& hidePoints =
        layout == 1 ? Constants::listHideVertexs_1 : Constants::listHideVertexs_2;
    std::set<std::string> names(hidePoints.begin(), hidePoints.end());
    for (int k = 1; k <= 37; ++k)
      EXPECT_EQ(names.contains(VertexName(k)), l.hidden.contains(k)) << k;
  }
}

// Neighbours by direction t, tr, r, rb, b, bl, l, lt.
struct NeighbourCase {
  int layout, point;
  // Indexed by direction, 0 to 7 in the order given above, with 0 for no neighbour.
  std::array<int, 8> expected;
};

TEST(BoardTables, NeighboursOfNotablePoints) {
  const NeighbourCase cases[] = {
      {0, 9, {14, 15, 10, 6, 5, 4, 8, 13}},     // all eight
      {0, 2, {5, 0, 3, 0, 0, 0, 1, 0}},         // a triangle's base
      {0, 35, {0, 0, 36, 32, 0, 0, 0, 0}},      // a far corner
      {1, 9, {14, 15, 10, 0, 0, 0, 8, 13}},     // nothing below the grid
      {2, 19, {24, 25, 0, 15, 14, 13, 0, 23}},  // where the two triangles meet
      {2, 13, {0, 19, 14, 9, 8, 7, 0, 0}},
  };
  for (const NeighbourCase& c : cases) {
    // Read through Layouts(), so layout is an index here as well as a number.
    const Table& table = Layouts()[c.layout].points;
    for (int d = 0; d < 8; ++d)
      EXPECT_EQ(table[c.point - 1][d], c.expected[d])
          << "layout " << c.layout << " point " << c.point << " direction " << d;
  }
}

TEST(BoardTables, LinksFollowTheGeometry) {
  // The unit step of each direction as (column, row); a triangle's r or l may span two columns.
  const int dc[] = {0, 1, 1, 1, 0, -1, -1, -1};
  // Rows grow away from the near side, so a step t, tr or lt adds one and b, rb or bl takes one
  // off.
  const int dr[] = {1, 1, 0, -1, -1, -1, 0, 1};
  for (int k = 1; k <= 37; ++k)
    for (int d = 0; d < 8; ++d) {
      const int n = Constants::listVertexInfo_0[k - 1][d];
      if (!n) continue;
      // Both spots are worked out from the point numbers alone, independently of the link table.
      // From 9 in direction tr the table gives 15, which must lie one column and one row further
      // on.
      const PointSpot a = SpotOf(k), b = SpotOf(n);
      const int columns = b.column - a.column, rows = b.row - a.row;
      EXPECT_EQ(rows, dr[d]) << k << " -> " << n;
      // Only level steps may be two columns wide; upright and slanting ones must match the unit
      // step exactly.
      if (dr[d] == 0)
        EXPECT_TRUE(columns == dc[d] || columns == 2 * dc[d]) << k << " -> " << n;
      else
        EXPECT_EQ(columns, dc[d]) << k << " -> " << n;
    }
}

TEST(BoardTables, StartPoints) {
  using C = Constants;
  // Holds references into Constants, so the cases below copy none of the lists.
  struct StartCase {
    const std::vector<int>& near;
    const std::vector<int>& far;
    const std::vector<int>& nearTiger;
    const std::vector<int>& farTiger;
    size_t pieces;
    const Table& points;
  };
  const StartCase cases[] = {
      {C::listYouVertexs_0, C::listOppVertexs_0, C::listYouTigerVertexs_0, C::listOppTigerVertexs_0,
       16, C::listVertexInfo_0},
      {C::listYouVertexs_1, C::listOppVertexs_1, C::listYouTigerVertexs_1, C::listOppTigerVertexs_1,
       10, C::listVertexInfo_1},
      {C::listYouVertexs_2, C::listOppVertexs_2, C::listYouTigerVertexs_2, C::listOppTigerVertexs_2,
       8, C::listVertexInfo_2},
  };
  for (const StartCase& c : cases) {
    EXPECT_EQ(c.near.size(), c.pieces);
    ASSERT_EQ(c.far.size(), c.pieces);
    // The far side starts where the near side does, seen from the other end.
    std::set<int> mirrored;
    // Compared as sets, because the two lists need not name the points in matching order.
    for (int k : c.near) mirrored.insert(38 - k);
    EXPECT_EQ(mirrored, std::set<int>(c.far.begin(), c.far.end()));
    // Has to stop the test on failure, since the next line reads element 0. A near tiger on 9 puts
    // the far one on 29, and one on 2 puts it on 36.
    ASSERT_EQ(c.nearTiger.size(), 1u);
    EXPECT_EQ(c.farTiger, std::vector<int>{38 - c.nearTiger[0]});
    // Every start point is in play: it has at least one link.
    for (int k : c.near) {
      int links = 0;
      // Each comparison counts as 1 or 0, so the sum is the number of links. A start point hidden
      // by its layout would have none, and a piece there could not move.
      for (int n : c.points[k - 1]) links += n != 0;
      EXPECT_GT(links, 0) << k;
    }
    // The middle row starts empty.
    for (int k : c.near) EXPECT_LT(SpotOf(k).row, 4) << k;
  }
  // Only near points are fixed by number; the far ones follow from the mirror check above.
  EXPECT_EQ(C::listYouTigerVertexs_0, std::vector<int>{2});
  EXPECT_EQ(C::listYouTigerVertexs_1, std::vector<int>{9});
  EXPECT_EQ(C::listYouVertexs_2, (std::vector<int>{7, 8, 9, 10, 11, 13, 14, 15}));
}

}  // namespace
}  // namespace tarn

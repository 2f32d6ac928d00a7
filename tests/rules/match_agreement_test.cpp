// The rules core against the match scene's own rules, which walk the point objects: the same
// tables and start points; the scene's perft to two turns; random games played in lockstep, where
// every turn the scene's offered moves (selection and one-direction replay), its count of movable
// pieces and, after the move, its board must equal the engine's; and the end of a match.
#include <random>

#include "board/match_fixture.h"
#include "rules/names.h"
#include "rules/perft.h"
#include "shell/constants.h"
#include "variants.h"

namespace tarn::testing {
namespace {

namespace r = tarn::rules;

std::vector<int> Points(r::Bitboard set) {
  std::vector<int> points;
  r::ForEachPoint(set, [&](int k) { points.push_back(k); });
  return points;
}

TEST(SameTables, NeighboursLinesStartsAndHiddenObjectsAsTheGameHasThem) {
  using C = Constants;
  const C::BoardTable* neighbours[] = {&C::listVertexInfo_0, &C::listVertexInfo_1,
                                       &C::listVertexInfo_2};
  const C::BoardTable* lines[] = {&C::listEdgeInfo_0, &C::listEdgeInfo_1, &C::listEdgeInfo_2};
  for (int m = 0; m < r::kLayoutCount; ++m)
    for (int k = 1; k <= r::kPointCount; ++k)
      for (int d = 0; d < r::kDirectionCount; ++d) {
        const int n = r::NeighbourIn(m, k, d);
        EXPECT_EQ((*neighbours[m])[k - 1][d], n) << "layout " << m << " point " << k << " d " << d;
        EXPECT_EQ((*lines[m])[k - 1][d], n ? r::kLinesByPoint[k][d] : 0) << "layout " << m;
      }
  EXPECT_EQ(Points(r::kNearStart[0]), C::listYouVertexs_0);
  EXPECT_EQ(Points(r::kNearStart[1]), C::listYouVertexs_1);
  EXPECT_EQ(Points(r::kNearStart[2]), C::listYouVertexs_2);
  EXPECT_EQ(Points(r::kFarStart[0]), C::listOppVertexs_0);
  EXPECT_EQ(Points(r::kFarStart[1]), C::listOppVertexs_1);
  EXPECT_EQ(Points(r::kFarStart[2]), C::listOppVertexs_2);
  EXPECT_EQ(Points(r::kNearTigerStart[0]), C::listYouTigerVertexs_0);
  EXPECT_EQ(Points(r::kNearTigerStart[1]), C::listYouTigerVertexs_1);
  EXPECT_EQ(Points(r::kNearTigerStart[2]), C::listYouTigerVertexs_2);
  EXPECT_EQ(Points(r::kFarTigerStart[0]), C::listOppTigerVertexs_0);
  EXPECT_EQ(Points(r::kFarTigerStart[1]), C::listOppTigerVertexs_1);
  EXPECT_EQ(Points(r::kFarTigerStart[2]), C::listOppTigerVertexs_2);
  // The hide lists name exactly what a layout leaves out, in an order of their own.
  const auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto hiddenLines = [](int m) {
    std::vector<std::string> names;
    for (int n = 1; n <= r::kLineCount; ++n)
      if (!r::LineInPlay(m, n)) names.push_back("Line_" + std::to_string(n));
    return names;
  };
  EXPECT_EQ(sorted(C::listHideVertexs_1), sorted(r::PointNames(r::kWholeBoard & ~r::kInPlay[1])));
  EXPECT_EQ(sorted(C::listHideVertexs_2), sorted(r::PointNames(r::kWholeBoard & ~r::kInPlay[2])));
  EXPECT_EQ(sorted(C::listHideEdge_1), sorted(hiddenLines(1)));
  EXPECT_EQ(sorted(C::listHideEdge_2), sorted(hiddenLines(2)));
}

class Agreement : public MatchTest {
 protected:
  // Starts a local two-player match in the scene on the engine's position.
  void ComposeInScene(const r::Position& p) {
    const r::Variant& v = p.variant;
    const bool tigerGoat = v.rules == r::RuleSet::kTigerGoat;
    Compose({tigerGoat, v.layout, !tigerGoat || v.tiger == r::kNear, Points(p.pieces[r::kNear]),
             Points(p.pieces[r::kFar]), p.toMove == r::kNear});
  }
  Kelv_PlayerScript* Mover(const r::Position& p) const {
    return p.toMove == r::kNear ? you() : opp();
  }
  // The scene's board read through the point objects' names.
  r::Position SceneBoard(const r::Position& like) const {
    std::vector<std::string> near, far;
    for (int k = 1; k <= kPointCount; ++k)
      if (const Kelv_GotiScript* piece = PieceOn(Vertex(k)))
        (piece->isMe ? near : far).push_back(Vertex(k)->name());
    r::NamedPosition named = r::PositionFromNames(like.variant, near, far, like.toMove);
    EXPECT_TRUE(named.position) << named.error;
    return named.position.value_or(r::Position{});
  }
  int PointOf(const Ref<GameObject>& vertex) const {
    return vertex ? r::PointNamed(vertex->name()).value_or(0) : 0;
  }

  // Every piece of the side to move, selected as a tap selects it, offers the engine's moves in
  // the engine's order, with the same jumped piece for each capture.
  void ExpectSameSelections(const r::Position& p) {
    r::MoveList moves;
    r::GenerateMoves(p, moves);
    Kelv_PlayerScript* side = Mover(p);
    for (int from : Points(p.pieces[p.toMove])) {
      std::vector<int> engineTo, sceneTo;
      std::map<int, int> engineKills, sceneKills;
      for (const r::Move& m : moves) {
        if (m.from != from) continue;
        engineTo.push_back(m.to);
        if (m.IsCapture()) engineKills[m.to] = r::kNeighbours[from][m.direction];
      }
      Kelv_GotiScript* piece = PieceOn(Vertex(from));
      ASSERT_NE(piece, nullptr) << from;
      piece->GotuOnTap(piece->gotu->gameObject());
      for (const Ref<GameObject>& to : side->listOfNextVertex) sceneTo.push_back(PointOf(to));
      for (const auto& [landing, over] : side->dicKillVertex.Entries())
        sceneKills[PointOf(landing)] = PointOf(over);
      EXPECT_EQ(sceneTo, engineTo) << r::testing::Describe(p) << ", piece on " << from;
      EXPECT_EQ(sceneKills, engineKills) << r::testing::Describe(p) << ", piece on " << from;
    }
    // A second selection of the selected piece lets it go.
    if (Kelv_GotiScript* selected = PieceOn(side->goVertexFrom.get()))
      selected->GotuOnTap(selected->gotu->gameObject());
    ASSERT_FALSE(side->goVertexFrom);
  }

  // The replay of a received move looks one way only, and never chains.
  void ExpectSameOneDirectionMoves(const r::Position& local) {
    r::Position p = local;
    p.variant.captures = r::Captures::kEndTurn;
    Kelv_PlayerScript* side = Mover(p);
    for (int from : Points(p.pieces[p.toMove]))
      for (int d = 0; d < r::kDirectionCount; ++d) {
        Kelv_GotiScript* piece = PieceOn(Vertex(from));
        piece->CheckIsGotiMoveAndActiveForNormalMode_Online(piece->gotu->gameObject(), d);
        const std::optional<r::Move> move = r::MoveInDirection(p, from, d);
        std::vector<int> sceneTo, engineTo;
        for (const Ref<GameObject>& to : side->listOfNextVertex) sceneTo.push_back(PointOf(to));
        if (move) engineTo.push_back(move->to);
        EXPECT_EQ(sceneTo, engineTo) << r::testing::Describe(p) << ", " << from << " way " << d;
        manager->HideAllLineAndVertexActived();
        side->goVertexFrom = nullptr;
        side->listOfNextVertex.clear();
        side->dicKillVertex.Clear();
      }
  }

  // A random game played in the engine and the scene side by side, to its end or 100 turns.
  void PlayInLockstep(const r::Variant& variant, std::mt19937& random) {
    r::Position p = r::StartPosition(variant);
    ComposeInScene(p);
    for (int turn = 0; turn < 100 && !r::Loser(p); ++turn) {
      SCOPED_TRACE("turn " + std::to_string(turn) + ": " + r::testing::Describe(p));
      ASSERT_EQ(Mover(p)->listActiveScledGoti.size(), static_cast<size_t>(r::CountMoves(p)));
      if (variant.rules == r::RuleSet::kSixteen) ExpectSameOneDirectionMoves(p);
      ExpectSameSelections(p);
      r::MoveList moves;
      r::GenerateMoves(p, moves);
      // Captures half the time, so that games thin out, chains come up and some games end.
      std::vector<r::Move> captures;
      for (const r::Move& m : moves)
        if (m.IsCapture()) captures.push_back(m);
      const std::vector<r::Move>& pool = !captures.empty() && random() % 2
                                             ? captures
                                             : std::vector<r::Move>(moves.begin(), moves.end());
      const r::Move move = pool[random() % pool.size()];
      PlayInScene(move);
      r::MakeMove(p, move);
      ASSERT_EQ(SceneBoard(p), p);
    }
    if (const std::optional<r::Side> loser = r::Loser(p)) {
      Seconds(1.5);  // a side that cannot move is found out a second after its turn starts
      ASSERT_TRUE(ResultsShowing()) << r::testing::Describe(p);
      EXPECT_EQ(you()->isWinner, *loser == r::kFar);
    }
  }

  // Taps the move and waits until its last capture has been reported.
  void PlayInScene(const r::Move& move) {
    TapPiece(move.from);
    TapPoint(move.to);
    Seconds(0.5 * r::Count(move.captured) + 0.2);
  }
};

// The scene's count of the moves after each first move, summed: its perft to two turns.
TEST_F(Agreement, SceneCountsTheEnginesPerftToTwoTurns) {
  for (const r::Variant& variant : r::testing::AllVariants()) {
    if (variant.captures != r::Captures::kChain) continue;
    SCOPED_TRACE(r::testing::NameOf(variant));
    r::Position start = r::StartPosition(variant);
    r::MoveList moves;
    r::GenerateMoves(start, moves);
    std::uint64_t leaves = 0;
    for (const r::Move& move : moves) {
      ComposeInScene(start);
      ASSERT_EQ(you()->listActiveScledGoti.size(), static_cast<size_t>(moves.size));
      PlayInScene(move);
      r::Position after = start;
      r::MakeMove(after, move);
      ASSERT_EQ(SceneBoard(after), after);
      leaves += opp()->listActiveScledGoti.size();
    }
    EXPECT_EQ(leaves, r::Perft(start, 2));
  }
}

TEST_F(Agreement, RandomGamesInLockstep) {
  std::mt19937 random(11);
  for (const r::Variant& variant : r::testing::AllVariants())
    for (int game = 0; game < 3 && variant.captures == r::Captures::kChain; ++game) {
      SCOPED_TRACE(r::testing::NameOf(variant) + ", game " + std::to_string(game));
      PlayInLockstep(variant, random);
    }
}

struct EndCase {
  const char* name;
  r::Variant variant;
  std::vector<std::string> near, far;
  r::Side toMove;
};
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class SceneEnd : public Agreement, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SceneEnd, SideToMoveWithoutAMoveLosesInBoth) {
  const EndCase& c = GetParam();
  const r::NamedPosition named = r::PositionFromNames(c.variant, c.near, c.far, c.toMove);
  ASSERT_TRUE(named.position) << named.error;
  const std::optional<r::Side> loser = r::Loser(*named.position);
  ASSERT_EQ(loser, c.toMove);
  ComposeInScene(*named.position);
  Seconds(1.5);
  ASSERT_TRUE(ResultsShowing());
  EXPECT_EQ(you()->isWinner, *loser == r::kFar);
}

constexpr r::Variant kSixteen{r::RuleSet::kSixteen, 0};
constexpr r::Variant kNearTiger{r::RuleSet::kTigerGoat, 0, r::kNear};

INSTANTIATE_TEST_SUITE_P(
    Composed, SceneEnd,
    ::testing::Values(EndCase{"BlockedNearSide",
                              kSixteen,
                              {"Vertex_1-37"},
                              {"Vertex_2-36", "Vertex_3-35", "Vertex_4-34", "Vertex_9-29"},
                              r::kNear},
                      EndCase{"TrappedTiger",
                              kNearTiger,
                              {"Vertex_1-37"},
                              {"Vertex_2-36", "Vertex_3-35", "Vertex_4-34", "Vertex_9-29"},
                              r::kNear},
                      EndCase{"GoatsWithoutAStep",
                              kNearTiger,
                              {"Vertex_29-9"},
                              {"Vertex_32-6", "Vertex_33-5", "Vertex_34-4", "Vertex_35-3",
                               "Vertex_36-2", "Vertex_37-1"},
                              r::kFar}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn::testing

// The rules core against the match scene: the same tables and start points; the scene's perft
// to two turns; random games played in lockstep under the local and the online rules on every
// layout, where every turn each piece's selection highlights and records the engine's moves, the
// one-direction replay offers the engine's, the movable pieces count the engine's moves and, after
// the move (tapped, or received from the other device), the board is the engine's; and the end
// of a match.
#include <random>
#include <set>

#include "board/match_fixture.h"
#include "rules/half_turn.h"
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

  // The points lit white and the lines drawn in a piece's colour.
  std::set<int> LitPoints() const {
    std::set<int> lit;
    for (int k = 1; k <= kPointCount; ++k)
      if (Vertex(k)->GetComponent<UISprite>()->color == Color::White()) lit.insert(k);
    return lit;
  }
  std::set<int> LitLines() const {
    std::set<int> lit;
    for (int n = 1; n <= r::kLineCount; ++n)
      if (manager->listEdges[n - 1]->GetComponent<UIWidget>()->color != Color::White())
        lit.insert(n);
    return lit;
  }

  // Every piece of the side to move, selected as a tap selects it, lights up and records the
  // engine's moves in the engine's order, with the same jumped piece for each capture.
  void ExpectSameSelections(const r::Position& p) {
    r::MoveList moves;
    r::GenerateMoves(p, moves);
    Kelv_PlayerScript* side = Mover(p);
    for (int from : Points(p.pieces[p.toMove])) {
      std::vector<int> engineTo, sceneTo;
      std::map<int, int> engineKills, sceneKills;
      std::set<int> engineLines;
      for (const r::Move& m : moves) {
        if (m.from != from) continue;
        engineTo.push_back(m.to);
        engineLines.insert(r::kLinesByPoint[from][m.direction]);
        if (!m.IsCapture()) continue;
        engineKills[m.to] = r::FirstJumped(m);
        engineLines.insert(r::kLinesByPoint[r::FirstJumped(m)][m.direction]);
      }
      Kelv_GotiScript* piece = PieceOn(Vertex(from));
      ASSERT_NE(piece, nullptr) << from;
      piece->GotuOnTap(piece->gotu->gameObject());
      for (const Ref<GameObject>& to : side->listOfNextVertex) sceneTo.push_back(PointOf(to));
      for (const auto& [landing, over] : side->dicKillVertex.Entries())
        sceneKills[PointOf(landing)] = PointOf(over);
      const std::string where = r::testing::Describe(p) + ", piece on " + std::to_string(from);
      EXPECT_EQ(sceneTo, engineTo) << where;
      EXPECT_EQ(sceneKills, engineKills) << where;
      EXPECT_EQ(LitPoints(), std::set<int>(engineTo.begin(), engineTo.end())) << where;
      EXPECT_EQ(LitLines(), engineLines) << where;
      EXPECT_EQ(piece->isSelected, !engineTo.empty()) << where;
    }
    // A second selection of the selected piece lets it go.
    if (Kelv_GotiScript* selected = PieceOn(side->goVertexFrom.get()))
      selected->GotuOnTap(selected->gotu->gameObject());
    ASSERT_FALSE(side->goVertexFrom);
    ASSERT_TRUE(LitPoints().empty());
  }

  // The replay of a received move looks one way only, and never chains.
  void ExpectSameOneDirectionMoves(const r::Position& p) {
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

  // Random games played in the engine and the scene side by side, each to its end or 100 turns,
  // until `positions` positions have been checked. The online rules are those of this device:
  // its own side's moves are made here, the other side's arrive as the other device sends them.
  void PlayInLockstep(const r::Variant& variant, int positions) {
    std::mt19937 random(11);
    const bool online = variant.captures == r::Captures::kEndTurn;
    for (int checked = 0, game = 0; checked < positions; ++game) {
      SCOPED_TRACE("game " + std::to_string(game));
      r::Position p = r::StartPosition(variant);
      // The set-up screen is the local one; online from the first turn's end on.
      Settings::isOnLineMode = false;
      ComposeInScene(p);
      Settings::isOnLineMode = online;
      for (int turn = 0; turn < 100 && !r::Loser(p); ++turn, ++checked) {
        SCOPED_TRACE("turn " + std::to_string(turn) + ": " + r::testing::Describe(p));
        ASSERT_EQ(manager->sideToMove, p.toMove);
        ASSERT_EQ(Mover(p)->listActiveScledGoti.size(), static_cast<size_t>(r::CountMoves(p)));
        if (variant.rules == r::RuleSet::kSixteen) ExpectSameOneDirectionMoves(p);
        ExpectSameSelections(p);
        const r::Move move = RandomMove(p, random);
        if (!online)
          PlayInScene(move);
        else if (p.toMove == r::kNear)
          PlayOnThisDevice(move);
        else
          ReceiveInScene(move);
        r::MakeMove(p, move);
        ASSERT_EQ(SceneBoard(p), p);
      }
      if (const std::optional<r::Side> loser = r::Loser(p)) {
        // A side that cannot move is found out a second after its turn starts (online, with the
        // pause after every turn, a second later).
        Advance(online ? 2.5 : 1.5);
        ASSERT_TRUE(ResultsShowing()) << r::testing::Describe(p);
        EXPECT_EQ(you()->isWinner, *loser == r::kFar);
      }
    }
  }

  // Captures half the time, so that games thin out, chains come up and some games end.
  static r::Move RandomMove(const r::Position& p, std::mt19937& random) {
    r::MoveList moves;
    r::GenerateMoves(p, moves);
    std::vector<r::Move> captures;
    for (const r::Move& m : moves)
      if (m.IsCapture()) captures.push_back(m);
    const std::vector<r::Move>& pool = !captures.empty() && random() % 2
                                           ? captures
                                           : std::vector<r::Move>(moves.begin(), moves.end());
    return pool[random() % pool.size()];
  }

  // Game time in steps of a twentieth of a second: the waits of the match are multiples of it.
  void Advance(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 20 + 0.5); ++i) engine.Frame(0.05);
  }

  // Taps the move and waits until its last capture has been reported and the turn has passed.
  void PlayInScene(const r::Move& move) {
    TapPiece(move.from);
    TapPoint(move.to);
    Advance(0.5 * r::Count(move.captured) + 0.2);
  }
  // Online no point takes taps without the device's own view: the move's taps are made directly,
  // then the pause after the turn passes.
  void PlayOnThisDevice(const r::Move& move) {
    Kelv_GotiScript* piece = PieceOn(Vertex(move.from));
    piece->GotuOnTap(piece->gotu->gameObject());
    you()->TapOnVertex(Vertex(move.to));
    Advance(1.3);
  }
  // The move and the turn's end, as the other device names them on its own board.
  void ReceiveInScene(const r::Move& move) {
    const r::Move sent = r::HalfTurn(move);
    opp()->RPCHandale_PlayerChaalEnd(sent.direction, r::PointName(sent.from),
                                     r::PointName(sent.to));
    opp()->RPCHandale_PlayerTurmEnd(true);
    Advance(1.3);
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

// Online matches are always the sixteen-pieces game.
std::vector<r::Variant> MatchVariants() {
  std::vector<r::Variant> variants;
  for (const r::Variant& v : r::testing::AllVariants())
    if (v.captures == r::Captures::kChain || v.rules == r::RuleSet::kSixteen) variants.push_back(v);
  return variants;
}

class Lockstep : public Agreement, public ::testing::WithParamInterface<r::Variant> {};

// 400 positions for each of the twelve variants.
TEST_P(Lockstep, RandomGamesAgreeTurnByTurn) {
  PlayInLockstep(GetParam(), 400);
}

INSTANTIATE_TEST_SUITE_P(Variants, Lockstep, ::testing::ValuesIn(MatchVariants()),
                         [](const auto& param) { return r::testing::NameOf(param.param); });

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

// What a tapped piece offers: its legal steps and captures under both rule sets in every layout,
// the highlights, and selecting and deselecting.
#include "match_fixture.h"

namespace tarn::testing {
namespace {

// Taps pieces on composed boards and reads back what the near player may do. The table-driven
// cases go through Compose and TapPiece, then compare the player's destination list and capture
// map with the expected points. The remaining tests follow the selection itself: highlights, click
// sounds, moving or clearing it, and how pieces are drawn for each side. Every position leaves the
// first turn to the near side, because a tap is meant to select one of its pieces.
struct RuleCase {
  const char* name;
  Position position;
  int selected;  // the tapped piece's point (the near side moves)
  std::vector<int> destinations;
  std::map<int, int> kills;  // landing -> jumped point
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

class MoveRules : public MatchTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(MoveRules, TappedPieceOffersItsLegalMoves) {
  const RuleCase& c = GetParam();
  Compose(c.position);
  TapPiece(c.selected);
  // Numbers sorts its result, so each case must list its destinations in ascending order. A
  // capture's landing belongs both here and in the kills map: 9 jumping 14 lists 19 as a
  // destination and 19 to 14 as the kill.
  EXPECT_EQ(Numbers(you()->listOfNextVertex), c.destinations);
  EXPECT_EQ(Kills(*you()), c.kills);
  // A piece with no moves must not become the selection, even though it was tapped.
  if (c.destinations.empty()) {
    EXPECT_FALSE(you()->goVertexFrom);
  } else {
    EXPECT_EQ(you()->goVertexFrom.get(), Vertex(c.selected));
    EXPECT_TRUE(PieceOn(Vertex(c.selected))->isSelected);
  }
}

// Tarn16 unless said otherwise; the tiger-and-goat cases name the tiger's side.
Position Tarn(int layout, std::vector<int> near, std::vector<int> far) {
  // The third field, the tiger's side, has no effect here because Compose reads it only for
  // tiger-and-goat games. The omitted fields keep their defaults: near moves first and the far
  // side is not the computer.
  return {false, layout, true, std::move(near), std::move(far)};
}
Position TigerGoat(int layout, bool nearIsTiger, std::vector<int> near, std::vector<int> far) {
  return {true, layout, nearIsTiger, std::move(near), std::move(far)};
}

// Several cases differ by one fact, so that a failure points at one rule. From 9 over 14, the
// landing on 19 is offered when 19 is empty, but not when an enemy stands there or when 14 is the
// player's own piece. From 14 over 9, the landing on 5 exists in layout 0 but not in layout 1. The
// tiger on 19 cannot jump 24 while 29 is occupied, and the goat on 14 gets no jump over the tiger
// on 19 although 24 is free.
INSTANTIATE_TEST_SUITE_P(
    Positions, MoveRules,
    ::testing::Values(
        RuleCase{"CaptureOverAnEnemyToTheEmptyPointBeyond",
                 Tarn(0, {9}, {14, 37}),
                 9,
                 {4, 5, 6, 8, 10, 13, 15, 19},
                 {{19, 14}}},
        RuleCase{"NoCaptureWhenThePointBeyondIsTaken",
                 Tarn(0, {9}, {14, 19}),
                 9,
                 {4, 5, 6, 8, 10, 13, 15},
                 {}},
        RuleCase{"NoCaptureOverOwnPiece", Tarn(0, {9, 14}, {37}), 9, {4, 5, 6, 8, 10, 13, 15}, {}},
        RuleCase{"EveryDirectionCaptures",
                 Tarn(0, {19}, {13, 14, 15, 18, 20, 23, 24, 25}),
                 19,
                 {7, 9, 11, 17, 21, 27, 29, 31},
                 {{7, 13}, {9, 14}, {11, 15}, {17, 18}, {21, 20}, {27, 23}, {29, 24}, {31, 25}}},
        RuleCase{"TriangleStepSpansTwoColumns", Tarn(0, {2}, {37}), 2, {1, 3, 5}, {}},
        RuleCase{"CaptureIntoTheTriangle", Tarn(0, {14}, {9, 37}), 14, {5, 13, 15, 19}, {{5, 9}}},
        RuleCase{"GridHasNothingBelowItsEdge", Tarn(1, {9}, {31}), 9, {8, 10, 13, 14, 15}, {}},
        RuleCase{"GridCannotCaptureIntoAHiddenPoint", Tarn(1, {14}, {9, 31}), 14, {13, 15, 19}, {}},
        RuleCase{"TrianglesCaptureThroughTheCentre",
                 Tarn(2, {13}, {19, 31}),
                 13,
                 {7, 8, 9, 14, 25},
                 {{25, 19}}},
        RuleCase{"TrianglesHaveNoSideStepAtTheCentre",
                 Tarn(2, {19}, {31}),
                 19,
                 {13, 14, 15, 23, 24, 25},
                 {}},
        RuleCase{
            "BlockedPieceOffersNothing", Tarn(0, {9, 4, 5, 6, 8, 10, 13, 14, 15}, {37}), 9, {}, {}},
        RuleCase{"TigerCapturesAGoat",
                 TigerGoat(0, true, {19}, {24, 14}),
                 19,
                 {9, 13, 15, 18, 20, 23, 25, 29},
                 {{9, 14}, {29, 24}}},
        RuleCase{"GoatNeverCaptures", TigerGoat(0, false, {14, 9}, {19}), 14, {13, 15}, {}},
        RuleCase{"TigerCannotJumpTwoGoatsInARow",
                 TigerGoat(1, true, {19}, {24, 29}),
                 19,
                 {13, 14, 15, 18, 20, 23, 25},
                 {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MatchTest, SelectionHighlightsLinesInThePieceColourAndPointsWhite) {
  Compose({false, 0, true, {9}, {14, 37}});
  // The count is cumulative and may include taps made during set-up, so later checks compare
  // against this baseline.
  const int clicks = Played("BOTTON_TAP_SOUND");
  TapPiece(9);
  const Color amber = you()->gotiColor;
  auto lineColour = [&](int n) {
    // Edges are numbered from 1 in the tests but stored from 0, so edge 18 is listEdges[17].
    return manager->listEdges[n - 1]->GetComponent<UIWidget>()->color;
  };
  auto pointColour = [&](int k) { return Vertex(k)->GetComponent<UISprite>()->color; };
  // A capture lights both edges along its path, from the piece to the jumped point and from there
  // to the landing.
  EXPECT_EQ(lineColour(18), amber);           // 9-14, toward the jumped piece
  EXPECT_EQ(lineColour(29), amber);           // 14-19, on to the landing
  EXPECT_EQ(lineColour(13), amber);           // 9-10, a step
  EXPECT_EQ(lineColour(40), Color::White());  // 19-24 is not part of any move
  // White means opposite things here: a lit point is white and an unlit one black, while an unlit
  // line is white and a lit one takes the piece colour.
  EXPECT_EQ(pointColour(19), Color::White());
  EXPECT_EQ(pointColour(10), Color::White());
  EXPECT_EQ(pointColour(24), Color::Black());
  EXPECT_TRUE(PieceOn(Vertex(9))->ringSprite->gameObject()->activeSelf());
  EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks + 1);

  // A second tap deselects and clears every highlight.
  TapPiece(9);
  EXPECT_FALSE(you()->goVertexFrom);
  EXPECT_TRUE(you()->listOfNextVertex.empty());
  EXPECT_EQ(lineColour(18), Color::White());
  EXPECT_EQ(pointColour(19), Color::Black());
  EXPECT_FALSE(PieceOn(Vertex(9))->ringSprite->gameObject()->activeSelf());
}

TEST_F(MatchTest, TappingAnotherOwnPieceMovesTheSelection) {
  Compose({false, 0, true, {9, 24}, {37}});
  TapPiece(9);
  TapPiece(24);
  EXPECT_EQ(you()->goVertexFrom.get(), Vertex(24));
  EXPECT_FALSE(PieceOn(Vertex(9))->isSelected);
  EXPECT_TRUE(PieceOn(Vertex(24))->isSelected);
  // The list must hold just the moves of 24. Leftovers from the first tap, such as 10 or 13, would
  // make this fail.
  EXPECT_EQ(Numbers(you()->listOfNextVertex), (std::vector<int>{19, 23, 25, 29}));
}

TEST_F(MatchTest, BlockedPieceClearsThePreviousSelectionAndStillClicks) {
  // Own pieces fill all eight neighbours of 9, leaving it neither a step nor a capture, while 24
  // can still move.
  Compose({false, 0, true, {24, 9, 4, 5, 6, 8, 10, 13, 14, 15}, {37}});
  const int clicks = Played("BOTTON_TAP_SOUND");
  TapPiece(24);
  // Without a selection to begin with, the checks below would pass without proving that the second
  // tap cleared anything.
  ASSERT_TRUE(you()->goVertexFrom);
  TapPiece(9);
  EXPECT_FALSE(you()->goVertexFrom);
  EXPECT_FALSE(PieceOn(Vertex(24))->isSelected);
  // 19 was a destination of 24, so black shows that its highlight went along with the selection.
  EXPECT_EQ(Vertex(19)->GetComponent<UISprite>()->color, Color::Black());
  EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks + 2);
}

TEST_F(MatchTest, FarSidePiecesFaceTheFarPlayer) {
  Compose({true, 0, true, {2}, {22, 23}});
  Kelv_GotiScript* tiger = PieceOn(Vertex(2));
  Kelv_GotiScript* goat = PieceOn(Vertex(22));
  // Stops the test before either pointer is dereferenced if a piece is not where Compose should
  // have put it.
  ASSERT_TRUE(tiger && goat);
  EXPECT_TRUE(tiger->m_Tiger_iCon->activeSelf());
  EXPECT_FALSE(tiger->m_Goat_iCon->activeSelf());
  // The tiger piece is drawn a quarter larger than a goat, whose own scale is checked as 1 further
  // down.
  EXPECT_EQ(tiger->transform().localScale, (Vector3{1.25f, 1.25f, 1.25f}));
  EXPECT_EQ(tiger->m_Tiger_iCon->GetComponent<UISprite>()->spriteName, "Tiger-black");
  EXPECT_EQ(tiger->m_Tiger_iCon->transform.localScale, (Vector3{1, 1, 1}));
  EXPECT_EQ(goat->m_Goat_iCon->GetComponent<UISprite>()->spriteName, "Goat-white");
  // The negative y scale turns only the icon upside down for the player opposite. The piece itself
  // keeps its scale of 1, and the near tiger's icon is not flipped.
  EXPECT_EQ(goat->m_Goat_iCon->transform.localScale, (Vector3{1, -1, 1}));
  EXPECT_EQ(goat->m_Goat_iCon->transform.localPosition, (Vector3{0, -2, 0}));
  EXPECT_EQ(goat->transform().localScale, (Vector3{1, 1, 1}));
  EXPECT_EQ(goat->Color_Bg->color, opp()->gotiColor);
  EXPECT_EQ(goat->ringSprite->transform().localScale, (Vector3{1.4f, 1.4f, 1.4f}));
}

}  // namespace
}  // namespace tarn::testing

// The match scene's start: the random layout, the set-up screen against the computer and
// against a friend, the rule-set and side buttons, the sides and pieces each choice gives, the
// hidden parts of layouts 1 and 2, and the wiring of the points.
#include "board/vertex_script.h"
#include "match_fixture.h"
#include "shell/constants.h"

namespace tarn::testing {
namespace {

// The draws stand on both sides of each boundary: 32 is the last for layout 0, 34 and 65 enclose
// layout 1, and 66 and 99 enclose layout 2. Draw 33, between the first two ranges, goes to layout
// 2.
TEST(MatchDraws, LayoutAndFirstMover) {
  const std::pair<int, int> layouts[] = {{1, 0},  {32, 0}, {33, 2}, {34, 1},
                                         {65, 1}, {66, 2}, {99, 2}};
  for (auto [draw, layout] : layouts)
    EXPECT_EQ(InGameManagerScript::LayoutOfDraw(draw), layout) << draw;
  // Even draws, 0 among them, give the near side the first move and odd ones the far side. Both
  // functions are static and take the draw as an argument, so no scene or random source is needed.
  for (int draw : {0, 2, 98}) EXPECT_TRUE(InGameManagerScript::NearMovesFirst(draw)) << draw;
  for (int draw : {1, 3, 99}) EXPECT_FALSE(InGameManagerScript::NearMovesFirst(draw)) << draw;
}

class SetUp : public MatchTest {
 protected:
  GameObject* Object(const Ref<UIButton>& b) const { return b->gameObject(); }
  // Reads the red channel alone as a measure of the tint: 1 is full colour, and about 0.55 is a
  // greyed side button.
  float Tint(const Ref<UIButton>& b) const { return b->GetComponent<UISprite>()->color.r; }
};

// What differs between the two kinds of match. The underline is a row of underscores sized to the
// header, and the container sits 100 units lower against a friend, where the side buttons are
// missing.
struct ScreenCase {
  bool computer;
  const char* header;
  const char* sprite;
  size_t underscores;
  float container;
};

TEST_F(SetUp, ScreenFollowsTheKindOfMatch) {
  for (const ScreenCase& c :
       {ScreenCase{true, "vs computer", "computer_button 2", 15, -50},
        ScreenCase{false, "vs friend", "local_multiplayer_button 2", 13, -150}}) {
    const int clicks = Played("BOTTON_TAP_SOUND");
    LoadMatchScene(c.computer);
    EXPECT_TRUE(manager->m_ModeScreen->activeSelf());
    EXPECT_EQ(manager->lbl_ModeScreenHeader->text, c.header);
    EXPECT_EQ(manager->m_HeaderiCon->spriteName, c.sprite);
    EXPECT_EQ(manager->lbl_UnderLIne->text, std::string(c.underscores, '_'));
    EXPECT_EQ(manager->m_Cointainer->transform.localPosition, (Vector3{0, c.container, 0}));
    // The choice of a side is offered only against the computer. Two players on one device get no
    // such buttons.
    EXPECT_EQ(Object(manager->m_TigerButton)->activeSelf(), c.computer);
    EXPECT_EQ(manager->m_Goat_Line->activeSelf(), c.computer);
    // Sixteen pieces is chosen; the side buttons are greyed and take no taps.
    EXPECT_TRUE(manager->m_SelectedImage_16->activeSelf());
    EXPECT_FALSE(manager->m_SelectedImage_TG->activeSelf());
    EXPECT_FALSE(manager->m_SelectedImage_T->activeSelf());
    EXPECT_FALSE(Settings::isTigerGoatMode);
    EXPECT_TRUE(manager->isTarn16Selected);
    EXPECT_NEAR(Tint(manager->m_TigerButton), 0.55f, 1e-5);
    EXPECT_NEAR(manager->m_lbl_GoatButton->color.r, 0.7f, 1e-5);
    EXPECT_FALSE(manager->m_TigerButton->isEnabled());
    // The layout drawn at random is marked, and only it.
    const int layout = PlayerProfile::iModeType;
    EXPECT_TRUE(manager->m_SelectedImage_Mode0->activeSelf() == (layout == 0) &&
                manager->m_SelectedImage_Mode1->activeSelf() == (layout == 1) &&
                manager->m_SelectedImage_Mode2->activeSelf() == (layout == 2));
    EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks + 1);  // the random layout runs as a tap
  }
}

TEST_F(SetUp, TigerAndGoatFadesTheSideButtonsInOnce) {
  LoadMatchScene(true);
  const int clicks = Played("BOTTON_TAP_SOUND");
  // Until this tap neither side is marked. The first visit has to choose one itself, so that play
  // can start without a tap on a side button.
  Tap(Object(manager->m_TigerGoatButton));
  EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks + 1);
  EXPECT_TRUE(Settings::isTigerGoatMode);
  EXPECT_FALSE(manager->m_SelectedImage_16->activeSelf());
  EXPECT_TRUE(manager->m_SelectedImage_TG->activeSelf());
  EXPECT_TRUE(manager->isYouTiger);  // the first visit chooses the tiger
  EXPECT_TRUE(manager->m_SelectedImage_T->activeSelf());
  EXPECT_FALSE(manager->m_SelectedImage_G->activeSelf());
  EXPECT_TRUE(manager->m_GoatButton->isEnabled());
  // Caught in the middle of the fade: the tint has left its grey 0.55 but is not yet at 1. By 0.35
  // s it must be exactly 1, so the fade has to finish on its end value and not merely near it.
  Seconds(0.15);
  EXPECT_GT(Tint(manager->m_TigerButton), 0.6f);
  EXPECT_LT(Tint(manager->m_TigerButton), 0.98f);
  Seconds(0.2);
  EXPECT_EQ(Tint(manager->m_TigerButton), 1);
  EXPECT_EQ(manager->m_lbl_TigerButton->color.r, 1);
  // A second tap does nothing, not even a sound.
  Tap(Object(manager->m_TigerGoatButton));
  EXPECT_EQ(Played("BOTTON_TAP_SOUND"), clicks + 1);
  EXPECT_TRUE(Settings::isTigerGoatMode);

  Tap(Object(manager->m_GoatButton));
  EXPECT_TRUE(manager->isYouGoat);
  EXPECT_FALSE(manager->isYouTiger);
  EXPECT_TRUE(manager->m_SelectedImage_G->activeSelf());
  // Going back is not the fade in reverse: the buttons turn grey, stop taking taps and lose their
  // mark immediately, which is why no time passes before the checks.
  Tap(Object(manager->m_Tarn16Button));
  EXPECT_FALSE(Settings::isTigerGoatMode);
  EXPECT_NEAR(Tint(manager->m_GoatButton), 0.55f, 1e-5);  // at once
  EXPECT_FALSE(manager->m_GoatButton->isEnabled());
  EXPECT_FALSE(manager->m_SelectedImage_G->activeSelf());
}

// One way through the set-up screen and the match it must give. nearIsTiger counts only when
// tigerGoat is set; in the other cases its value is not looked at.
struct SidesCase {
  const char* name;
  bool computer, tigerGoat, nearIsTiger;
  int layout;
  size_t nearPieces, farPieces;
  const char* nearName;
  const char* farName;
  int tigerAt;  // 0: no tiger
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SidesCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SidesCase& c, std::ostream* os) {
  *os << c.name;
}

class Sides : public SetUp, public ::testing::WithParamInterface<SidesCase> {};

TEST_P(Sides, PlayStartsTheMatchTheScreenChose) {
  const SidesCase& c = GetParam();
  LoadMatchScene(c.computer);
  if (c.tigerGoat) {
    Tap(Object(manager->m_TigerGoatButton));
    // Choosing tiger and goat already makes the near player the tiger, so only the goat needs a
    // tap of its own, and only against the computer, where the button is shown.
    if (c.computer && !c.nearIsTiger) Tap(Object(manager->m_GoatButton));
  }
  // Replaces the layout drawn at random when the scene started, so the piece counts below are
  // fixed.
  Tap(Object(c.layout == 0   ? manager->m_GameMode0
             : c.layout == 1 ? manager->m_GameMode1
                             : manager->m_GameMode2));
  Tap(Object(manager->m_PlayButton));
  Frames(1);
  EXPECT_FALSE(manager->m_ModeScreen->activeSelf());
  EXPECT_EQ(you()->listGoti.size(), c.nearPieces);
  EXPECT_EQ(opp()->listGoti.size(), c.farPieces);
  EXPECT_EQ(you()->lbl_Name->text, c.nearName);
  EXPECT_EQ(opp()->lbl_Name->text, c.farName);
  EXPECT_EQ(opp()->isAI, c.computer);
  EXPECT_FALSE(you()->isAI);
  // Who moves first is drawn at random, so the test asks only that exactly one side has the turn.
  EXPECT_NE(Turn(you()), Turn(opp()));
  if (c.tigerAt) {
    Kelv_GotiScript* tiger = PieceOn(Vertex(c.tigerAt));
    ASSERT_NE(tiger, nullptr);
    EXPECT_TRUE(tiger->isTiger);
    // Against the computer the tiger may be on either side, so its owner is checked as well as its
    // place.
    EXPECT_EQ(tiger->isMe, c.nearIsTiger);
    EXPECT_EQ(tiger->name(), std::to_string(c.tigerAt));
  }
  // Each piece is named by its start point.
  for (const Ref<GameObject>& piece : you()->listGoti)
    EXPECT_EQ(piece->name(), std::to_string(Numbers({piece->parent()}).at(0)));
}

// A tiger side has one piece and the other its usual 16, 10 or 8. The far tiger of layout 1 stands
// on 29, which is 38 - 9, the near tiger's point turned half a turn. The names become parts of the
// test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Choices, Sides,
    ::testing::Values(
        SidesCase{"ComputerWholeBoard", true, false, true, 0, 16, 16, "You", "Computer", 0},
        SidesCase{"FriendGrid", false, false, true, 1, 10, 10, "Player-1", "Player-2", 0},
        SidesCase{"FriendTriangles", false, false, true, 2, 8, 8, "Player-1", "Player-2", 0},
        // On one device the near player is the tiger.
        SidesCase{"FriendTigerGoat", false, true, true, 0, 1, 16, "Player-1", "Player-2", 2},
        SidesCase{"ComputerTiger", true, true, false, 1, 10, 1, "You", "Computer", 29},
        SidesCase{"YouTigerTriangles", true, true, true, 2, 1, 8, "You", "Computer", 9}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SetUp, LayoutsOneAndTwoHideTheirPointsAndLines) {
  for (int layout : {1, 2}) {
    Compose({false, layout, true, {}, {}});
    const auto& points = layout == 1 ? Constants::listHideVertexs_1 : Constants::listHideVertexs_2;
    const auto& lines = layout == 1 ? Constants::listHideEdge_1 : Constants::listHideEdge_2;
    // Points and lines count from 1 in their names, while listEdges counts from 0, hence n - 1
    // further down.
    for (int k = 1; k <= kPointCount; ++k) {
      const bool hidden = std::find(points.begin(), points.end(), VertexName(k)) != points.end();
      // A hidden point is shrunk to nothing, whereas a hidden line is switched off. Code that
      // looks for hidden parts has to treat the two differently.
      EXPECT_EQ(Vertex(k)->transform.localScale.x == 0, hidden) << k;
    }
    for (int n = 1; n <= kLineCount; ++n) {
      const bool hidden = std::find(lines.begin(), lines.end(), LineName(n)) != lines.end();
      EXPECT_EQ(manager->listEdges[n - 1]->activeSelf(), !hidden) << n;
    }
    // Both panels stand in the middle.
    EXPECT_EQ(you()->transform().localPosition.x, 0);
    EXPECT_EQ(opp()->transform().localPosition.x, 0);
  }
}

TEST_F(SetUp, HiddenPointsCannotBeTapped) {
  Compose({false, 1, true, {9}, {31}});
  // Switches the points' tap areas on first; without them no point could be hit and the loop would
  // pass whatever the layout hides.
  manager->SetBboxCollider(true);
  for (int k : {1, 5, 33, 37}) {
    const Vector3 at = Vertex(k)->WorldPosition();
    EXPECT_NE(ui::UiSystem::Shared().HitTest({at.x, at.y}), Vertex(k)) << k;
  }
  // The counterpart to the loop: a point that is shown does take the tap, so the misses above come
  // from the hiding.
  const Vector3 at = Vertex(19)->WorldPosition();
  EXPECT_EQ(ui::UiSystem::Shared().HitTest({at.x, at.y}), Vertex(19));
}

TEST_F(SetUp, PointsAreWiredFromTheTablesOfTheLayout) {
  for (int layout : {0, 1, 2}) {
    Compose({false, layout, true, {}, {}});
    const auto& table = layout == 0   ? Constants::listVertexInfo_0
                        : layout == 1 ? Constants::listVertexInfo_1
                                      : Constants::listVertexInfo_2;
    const auto& lines = layout == 0   ? Constants::listEdgeInfo_0
                        : layout == 1 ? Constants::listEdgeInfo_1
                                      : Constants::listEdgeInfo_2;
    for (int k = 1; k <= kPointCount; ++k) {
      const auto* links = Vertex(k)->GetComponent<VertexScript>();
      // The sizes are asserted first because at() below throws on a missing key.
      ASSERT_EQ(links->dicVertexs.size(), 8u);  // every key, even for a corner such as 35
      ASSERT_EQ(links->dicEdges.size(), 8u);
      for (int d = 0; d < 8; ++d) {
        // Rows are found by k - 1 and columns by direction, and 0 means no link. In layout 0 point
        // 9 has 14 in column 0, so its entry for direction 0 must be the object of point 14, and a
        // 0 must give a null entry rather than a missing one.
        const int n = table[k - 1][d], line = lines[k - 1][d];
        EXPECT_EQ(links->dicVertexs.at(d).get(), n ? Vertex(n) : nullptr) << k << " " << d;
        EXPECT_EQ(links->dicEdges.at(d).get(), line ? manager->listEdges[line - 1].get() : nullptr);
      }
    }
  }
}

TEST_F(SetUp, BackLeavesForTheMainMenu) {
  bool menu = false;
  RegisterScene("MainMenu", [&] { menu = true; });
  LoadMatchScene(true);
  // The back key and the back button are two ways to the same exit, each tried on a freshly loaded
  // scene. The menu is built in the frame after the press.
  engine.Frame(kFrame, [&] { engine.PressBackKey(); });
  Frames(1);
  EXPECT_TRUE(menu);
  EXPECT_EQ(engine.SceneName(), "MainMenu");

  menu = false;
  LoadMatchScene(false);
  Tap(Object(manager->m_BackButton));
  Frames(1);
  EXPECT_TRUE(menu);
}

TEST_F(SetUp, AComputerFallbackStartsAtOnce) {
  // Set before loading, because the scene's start reads it. The start also clears it; otherwise
  // the next match would skip its set-up screen too.
  Settings::isSetBotAI = true;
  LoadMatchScene(true);
  EXPECT_FALSE(Settings::isSetBotAI);
  EXPECT_FALSE(manager->m_ModeScreen->activeSelf());
  EXPECT_FALSE(you()->listGoti.empty());
  EXPECT_TRUE(opp()->isAI);
}

}  // namespace
}  // namespace tarn::testing

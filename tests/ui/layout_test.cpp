/*
 * Checks where the grid, the table and the scroll view put things, by building a few objects,
 * laying them out and comparing local positions. The layouts are worked out when Reposition is
 * called, so each change to a grid or table is followed by that call before positions are read. Y
 * goes up, so later rows have smaller values.
 */
#include "engine/fixture.h"
#include "platform/ui.h"

namespace tarn::testing {
namespace {

TEST_F(EngineTest, GridPlacesActiveChildrenRowByRow) {
  GameObject* grid = CreateObject("grid");
  auto* layout = grid->AddComponent<UIGrid>();
  layout->cellWidth = 173;
  layout->cellHeight = 173;
  layout->maxPerLine = 3;
  std::vector<GameObject*> items;
  for (int i = 0; i < 5; ++i) items.push_back(CreateObject("item" + std::to_string(i), grid));
  // An inactive child takes no cell: items 2 and 3 move up to x = 1 * 173 and 2 * 173, and item 4,
  // the fourth active one, opens the second row.
  items[1]->SetActive(false);
  layout->Reposition();
  EXPECT_EQ(items[0]->transform.localPosition, (Vector3{0, 0, 0}));
  EXPECT_EQ(items[2]->transform.localPosition, (Vector3{173, 0, 0}));
  EXPECT_EQ(items[3]->transform.localPosition, (Vector3{346, 0, 0}));
  EXPECT_EQ(items[4]->transform.localPosition, (Vector3{0, -173, 0}));
  layout->centered = true;
  layout->Reposition();
  // Three columns span 2 * 173 = 346 between centres and two rows span 173, so centring shifts the
  // first cell by half of each: -173 and 86.5.
  EXPECT_EQ(items[0]->transform.localPosition, (Vector3{-173, 86.5f, 0}));
}

TEST_F(EngineTest, TableStacksRowsOfTheirOwnHeights) {
  GameObject* table = CreateObject("table");
  auto* layout = table->AddComponent<UITable>();
  layout->padding = {0, 10};
  GameObject* a = CreateObject("a", table);
  a->AddComponent<UISprite>()->SetSize(300, 100);
  GameObject* b = CreateObject("b", table);
  b->AddComponent<UISprite>()->SetSize(300, 50);
  layout->Reposition();
  EXPECT_EQ(a->transform.localPosition.y, -50);
  // Row a is 100 high with its centre at -50. Row b follows after a gap of 10, and its centre lies
  // half its height lower: -(100 + 10 + 25) = -135.
  EXPECT_EQ(b->transform.localPosition.y, -135);
}

TEST_F(EngineTest, ScrollViewMoveKeepsTheWindowInPlace) {
  GameObject* view = CreateObject("rules");
  auto* panel = view->AddComponent<UIPanel>();
  panel->clipping = true;
  panel->clipSize = {600, 800};
  auto* scroll = view->AddComponent<UIScrollView>();
  scroll->MoveRelative({0, 1, 0});
  scroll->MoveRelative({0, 1, 0});
  EXPECT_EQ(view->transform.localPosition.y, 2);
  // The clip offset takes back what the position gains, so their sum, the window's place, stays 0.
  EXPECT_EQ(panel->clipOffset.y, -2);
}

}  // namespace
}  // namespace tarn::testing

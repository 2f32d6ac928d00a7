// What a match against the computer adds to the match screen: the hint and undo buttons beside
// the pause button, the markers and plate of a hint, and the bar of a solved table being made.
#include "scenes/match_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {
namespace {

// The hint's colour: apart from both sides' colours and the selection's gold.
constexpr Color kHintGreen{0.380f, 0.890f, 0.560f, 1};

UIButton* AddTopButton(GameObject* parent, std::string name, std::string caption, float x) {
  UIButton* button = AddButton(parent, std::move(name), "btn_teal_small", {x, 585, 0}, 1, 0.55f);
  UILabel* label = AddLabel(button->gameObject(), "caption", std::move(caption), {0, 3, 0}, 2, 28,
                            palette::kCream, {110, 40}, true);
  label->shadow = true;
  button->gameObject()->SetActive(false);
  return button;
}

GameObject* AddMarker(GameObject* board, std::string name) {
  // A ring over the piece (or the empty point) that breathes, drawn above the pieces.
  UISprite* ring = AddSprite(board, std::move(name), "piece_ring", {}, 24, 1.6f);
  ring->color = kHintGreen;
  TweenScale* pulse = TweenScale::Begin(ring->gameObject(), 0.6f, {1.1f, 1.1f, 1});
  pulse->from = {0.9f, 0.9f, 1};
  pulse->style = UITweener::Style::PingPong;
  pulse->method = Ease::EaseInOut;
  ring->gameObject()->SetActive(false);
  return ring->gameObject();
}

// A plate with a line of text over the board's edge, between the pieces and a side's panel.
GameObject* AddPlate(GameObject* parent, std::string name, float y, Vector2 size) {
  GameObject* plate = AddPanel(parent, std::move(name), 5, {0, y, 0});
  AddSizedSprite(plate, "bg", "panel_toast", {}, 0, size);
  plate->SetActive(false);
  return plate;
}

}  // namespace

void BuildMatchHelp(GameObject* parent, GameObject* board, InGameManagerScript& m) {
  m.m_UndoButton = AddTopButton(parent, "m_UndoButton", "Undo", 60);
  m.m_HintButton = AddTopButton(parent, "m_HintButton", "Hint", 190);

  m.m_HintFrom = AddMarker(board, "m_HintFrom");
  m.m_HintTo = AddMarker(board, "m_HintTo");
  GameObject* hint = AddPlate(parent, "m_HintPlate", 388, {420, 52});
  m.m_HintPlate = hint;
  m.lbl_Hint = AddLabel(hint, "lbl_Hint", "", {0, 2, 0}, 1, 28, kHintGreen, {400, 44}, true);

  GameObject* table = AddPlate(parent, "m_TablePlate", -390, {560, 56});
  m.m_TablePlate = table;
  AddSizedSprite(table, "track", "panel_plain", {-40, -14, 0}, 1, {420, 10})->color =
      Color::Grey(0.8f);
  UISprite* bar = AddSizedSprite(table, "spr_TableBar", "panel_plain", {-40, -14, 0}, 2, {420, 10});
  bar->color = palette::kTeal;
  bar->type = UISprite::Type::Filled;
  bar->fillDirection = UISprite::FillDirection::Horizontal;
  bar->fillAmount = 0;
  m.spr_TableBar = bar;
  m.lbl_Table = AddLabel(table, "lbl_Table", "Preparing perfect play 0 %", {-40, 9, 0}, 2, 22,
                         palette::kCream, {420, 30}, true);
  UIButton* cancel =
      AddButton(table, "m_TableCancelButton", "btn_red_small", {215, 0, 0}, 2, 0.42f);
  AddLabel(cancel->gameObject(), "caption", "Cancel", {0, 3, 0}, 3, 22, palette::kCream, {90, 30},
           true);
  m.m_TableCancelButton = cancel;
}

}  // namespace tarn::scenes

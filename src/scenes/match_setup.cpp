// The local set-up screen: rule set, board layout, the near side's piece in the tiger-and-goat
// game, the computer's level, the turn clock, and play.
#include <array>

#include "scenes/match_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {
namespace {

// Heights inside m_Cointainer, which itself sits at -50 on the screen: the rule row at 300 appears
// at 250 and the clock row at -292 appears at -342. Moving the container shifts the rows together.
constexpr float kRuleRow = 300, kLayoutRow = 140, kSideRow = -35, kLevelRow = -195,
                kClockRow = -292;
constexpr float kLayoutScale = 0.62f, kSideScale = 0.45f;

// Returns the button and hands its selection frame back through selected. The frame has the
// button's position and 0.8 scale but layer 4, above the button at 2 and the caption at 3.
UIButton* AddRuleSetButton(GameObject* parent, std::string name, std::string sprite, float x,
                           std::string caption, Ref<GameObject>& selected) {
  UIButton* button =
      AddButton(parent, std::move(name), std::move(sprite), {x, kRuleRow, 0}, 2, 0.8f);
  AddLabel(button->gameObject(), "caption", std::move(caption), {40, 5, 0}, 3, 25, palette::kCream,
           {150, 44}, true);
  // The sign of x picks the frame's name: -148 gives m_SelectedImage_16 and 148 gives
  // m_SelectedImage_TG. Swapping the two buttons' places would swap these names, though selected
  // would still refer to the right frame.
  UISprite* frame = AddSprite(parent, "m_SelectedImage_" + std::string(x < 0 ? "16" : "TG"),
                              "select_frame_wide", {x, kRuleRow, 0}, 4, 0.8f);
  selected = frame->gameObject();
  return button;
}

// The layout number drives the place, the object names and the sprite: layout 0 stands at x -190
// and shows layout_0, layout 1 at 0, layout 2 at 190.
UIButton* AddLayoutButton(GameObject* parent, int layout, std::string caption,
                          Ref<GameObject>& selected) {
  const float x = (layout - 1) * 190.0f;
  const std::string n = std::to_string(layout);
  UIButton* button =
      AddButton(parent, "m_GameMode" + n, "layout_" + n, {x, kLayoutRow, 0}, 2, kLayoutScale);
  // The caption and frame belong to parent, not to the button, so the button's 0.62 scale does not
  // touch them; hiding the button does not hide them either.
  AddLabel(parent, "caption_" + n, std::move(caption), {x, kLayoutRow - 88, 0}, 2, 24,
           palette::kInk, {170, 36}, true);
  selected = AddSizedSprite(parent, "m_SelectedImage_Mode" + n, "select_frame", {x, kLayoutRow, 0},
                            4, {112, 148})
                 ->gameObject();
  return button;
}

// Makes four linked parts for one side and returns three of them through label, line and selected.
// The plate and label are children of the button; the frame and the divider line are its siblings
// and must be shown or hidden on their own.
UIButton* AddSideButton(GameObject* parent, std::string name, std::string sprite, float x,
                        std::string caption, Ref<UILabel>& label, Ref<GameObject>& line,
                        std::string lineName, Ref<GameObject>& selected, std::string frameName) {
  UIButton* button =
      AddButton(parent, std::move(name), std::move(sprite), {x, kSideRow, 0}, 2, kSideScale);
  // Faded in to white with its card, so it sits on a dark plate of its own.
  AddSizedSprite(button->gameObject(), "plate", "panel_plain", {0, -66, 0}, 3, {130, 40})->color =
      palette::kTeal;
  label = AddLabel(button->gameObject(), "caption", std::move(caption), {0, -64, 0}, 4, 28,
                   Color::White(), {120, 40}, true);
  // The frame's scale is 0.45 + 0.15 = 0.6, so it stays a little larger than the card when
  // kSideScale changes.
  selected = AddSprite(parent, std::move(frameName), "select_frame", {x, kSideRow, 0}, 4,
                       kSideScale + 0.15f)
                 ->gameObject();
  line = AddSprite(parent, std::move(lineName), "divider_line", {x, kSideRow + 58, 0}, 2, 0.45f)
             ->gameObject();
  return button;
}

// A titled row of four choices, each a small button with its caption and a frame that marks it.
GameObject* AddChoiceRow(GameObject* parent, std::string name, float y, std::string title,
                         const std::array<const char*, 4>& captions, std::string buttonName,
                         std::array<Ref<UIButton>, 4>& buttons, std::string markName,
                         std::array<Ref<GameObject>, 4>& marks) {
  // The title, buttons and frames all hang under this object, so switching the row off hides the
  // whole choice.
  GameObject* row = Place(parent, std::move(name), {0, y, 0});
  AddLabel(row, "title", std::move(title), {0, 46, 0}, 2, 24, palette::kInk, {400, 36}, true);
  for (size_t i = 0; i < captions.size(); ++i) {
    // Centres four buttons on the row at x -213, -71, 71 and 213. The 1.5 is half of the last
    // index, so another number of choices needs another value.
    const float x = (static_cast<float>(i) - 1.5f) * 142.0f;
    const std::string n = "_" + std::to_string(i);
    UIButton* button = AddButton(row, buttonName + n, "btn_white_small", {x, 0, 0}, 2, 0.58f);
    AddLabel(button->gameObject(), "caption", captions[i], {0, 3, 0}, 3, 26, palette::kInk,
             {124, 40}, true);
    // buttons[i], marks[i] and captions[i] share one index, so the position in the caption list is
    // what identifies a choice.
    buttons[i] = button;
    marks[i] = AddSizedSprite(row, markName + n, "select_frame_wide", {x, 0, 0}, 4, {146, 70})
                   ->gameObject();
  }
  return row;
}

}  // namespace

// Creates the screen and stores its controls in the manager, then leaves it switched off. No
// default is chosen here: the selection frames are created alike, without hiding those of the
// unchosen options.
void BuildSetUpScreen(GameObject* parent, InGameManagerScript& m) {
  GameObject* screen = AddPanel(parent, "m_ModeScreen", 10);
  m.m_ModeScreen = screen;
  AddBackdrop(screen, "overlay", 0, 0.6f);
  AddSprite(screen, "bg", "panel_large", {0, -10, 0}, 1);

  m.m_BackButton = AddButton(screen, "m_BackButton", "btn_back", {-246, 420, 0}, 5, 0.8f);
  m.m_HeaderiCon = AddSprite(screen, "m_HeaderiCon", "computer_button 2", {0, 440, 0}, 5, 0.9f);
  m.lbl_ModeScreenHeader = AddLabel(screen, "lbl_ModeScreenHeader", "vs computer", {0, 336, 0}, 5,
                                    50, palette::kInk, {500, 64}, true);
  // The underline is text, fifteen underscores in gold, set 18 below the header's centre.
  m.lbl_UnderLIne = AddLabel(screen, "lbl_UnderLIne", std::string(15, '_'), {0, 318, 0}, 5, 34,
                             palette::kGold, {500, 40}, true);

  GameObject* box = Place(screen, "m_Cointainer", {0, -50, 0});
  m.m_Cointainer = box;
  m.m_Tarn16Button = AddRuleSetButton(box, "m_Tarn16Button", "btn_ruleset_16", -148, "16 pieces",
                                      m.m_SelectedImage_16);
  m.m_TigerGoatButton = AddRuleSetButton(box, "m_TigerGoatButton", "btn_ruleset_tiger_goat", 148,
                                         "Tiger & goat", m.m_SelectedImage_TG);
  m.m_GameMode0 = AddLayoutButton(box, 0, "Whole board", m.m_SelectedImage_Mode0);
  m.m_GameMode1 = AddLayoutButton(box, 1, "Grid", m.m_SelectedImage_Mode1);
  m.m_GameMode2 = AddLayoutButton(box, 2, "Triangles", m.m_SelectedImage_Mode2);
  m.m_TigerButton =
      AddSideButton(box, "m_TigerButton", "btn_side_tiger", -112, "Tiger", m.m_lbl_TigerButton,
                    m.m_Tiger_Line, "m_Tiger_Line", m.m_SelectedImage_T, "m_SelectedImage_T");
  m.m_GoatButton =
      AddSideButton(box, "m_GoatButton", "btn_side_goat", 112, "Goat", m.m_lbl_GoatButton,
                    m.m_Goat_Line, "m_Goat_Line", m.m_SelectedImage_G, "m_SelectedImage_G");

  // The order runs from index 0, Easy, to index 3, Perfect; reordering the captions changes what
  // each button index says.
  m.m_LevelRow = AddChoiceRow(box, "m_LevelRow", kLevelRow, "Computer level",
                              {"Easy", "Medium", "Hard", "Perfect"}, "m_LevelButtons",
                              m.m_LevelButtons, "m_LevelSelected", m.m_LevelSelected);
  // The captions are plain text, and no seconds are passed to the manager, so editing "30 s" here
  // does not by itself change the clock.
  m.m_ClockRow = AddChoiceRow(box, "m_ClockRow", kClockRow, "Time per turn",
                              {"15 s", "30 s", "60 s", "No limit"}, "m_ClockButtons",
                              m.m_ClockButtons, "m_ClockSelected", m.m_ClockSelected);

  UIButton* play = AddButton(screen, "m_PlayButton", "btn_gold", {0, -442, 0}, 5, 0.9f);
  AddLabel(play->gameObject(), "caption", "Play", {0, 5, 0}, 6, 44, palette::kInk, {300, 60}, true);
  m.m_PlayButton = play;
  // Comes last, once the whole screen is in place under it.
  screen->SetActive(false);
}

}  // namespace tarn::scenes

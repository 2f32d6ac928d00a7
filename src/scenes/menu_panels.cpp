/*
 * Builds the settings panel and the rules screen as trees of widgets, and returns the script
 * component of each with its fields already set to the buttons and objects made here. The rules
 * come from one table of headings, paragraphs and pictures; AddRulesContent walks it and lowers a
 * running y by the height of each block, estimating wrapped paragraphs with ParagraphHeight. That
 * stack sits in a clipped scroll window, so the starting y, the clip rectangle and the block
 * heights have to agree. Reacting to taps is left to the two scripts.
 */
#include "scenes/menu_panels.h"

#include <cmath>
#include <string>
#include <vector>

#include "scenes/common.h"
#include "scenes/screen_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {
namespace {

using palette::kInk;

// One block of the rules; kind selects both the widget AddRulesContent makes and how far it moves
// down. The text points to a string literal in RulesText, so it is not owned and stays valid for
// the whole run.
struct RulesBlock {
  enum Kind { Heading, Paragraph, Picture } kind;
  const char* text;  // the sprite of a picture
};

// The rules as the screen shows them, top to bottom.
const std::vector<RulesBlock>& RulesText() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // good. A new block needs no other code to appear, but it lengthens the stack that the fixed
  // scroll end is matched to.
  static const std::vector<RulesBlock> text = {
      {RulesBlock::Heading, "The board"},
      {RulesBlock::Paragraph,
       "Tarn is played on 37 points joined by straight lines: a square grid of five by five "
       "points, with a triangle of six points beyond each of its short ends. Your pieces start "
       "on the points nearest to you and your opponent's on the points nearest to them; the "
       "middle row starts empty."},
      {RulesBlock::Paragraph,
       "Three boards are played. The whole board uses every point. The grid leaves out both "
       "triangles. The two triangles keep only the points of the grid that form two triangles "
       "meeting at its centre."},
      {RulesBlock::Heading, "Moving"},
      {RulesBlock::Paragraph,
       "On your turn tap one of your pieces: the points it can reach light up, and the lines "
       "that lead there take your colour. Tap a lit point to move there. A piece steps along a "
       "line to the next point when that point is empty, in any direction: forward, back, "
       "sideways, or along a diagonal where the board has one."},
      {RulesBlock::Picture, "rules_move"},
      {RulesBlock::Paragraph,
       "Tap the chosen piece again to put it back, or tap another of your pieces to choose it "
       "instead. At the start of your turn the pieces that can move pulse gently."},
      {RulesBlock::Heading, "Capturing"},
      {RulesBlock::Paragraph,
       "When an enemy piece stands next to yours on a line and the point straight beyond it is "
       "empty, your piece may jump over it to that point. The enemy piece leaves the board."},
      {RulesBlock::Picture, "rules_capture"},
      {RulesBlock::Paragraph,
       "After a capture your piece goes on by itself: whenever it can jump another enemy piece "
       "from where it lands, it does, until no capture is left. A banner over the piece counts "
       "what it took. You never have to capture: a step is always allowed instead."},
      {RulesBlock::Heading, "The clock"},
      {RulesBlock::Paragraph,
       "Every turn lasts 15 seconds. The ring beside your name runs from green through yellow "
       "to red, and the ticking grows louder as the time runs out. When the time is up, a move "
       "is made for you at random."},
      {RulesBlock::Heading, "Winning"},
      {RulesBlock::Paragraph,
       "You win when your opponent has no piece left, or when your opponent cannot move at the "
       "start of their turn."},
      {RulesBlock::Heading, "Tiger and goat"},
      {RulesBlock::Paragraph,
       "In the tiger-and-goat game one side has a single tiger and the other a full set of "
       "goats. The tiger moves like any piece and captures goats by jumping over them; goats "
       "only step and never capture."},
      {RulesBlock::Picture, "rules_tiger_goat"},
      {RulesBlock::Paragraph,
       "The tiger wins by taking every goat. The goats win by closing the tiger in so that it "
       "cannot move. Against the computer you choose your side; two players on one device "
       "leave the tiger to the first player."},
      {RulesBlock::Heading, "Ways to play"},
      {RulesBlock::Paragraph,
       "Play against the computer, against a friend on the same device (the far player's "
       "pieces and banners face them), or online against a random player or a friend you "
       "meet with a five-digit game id. Online games are always played with sixteen pieces."},
      {RulesBlock::Heading, "Pause"},
      {RulesBlock::Paragraph,
       "The pause button stops the clock and the match until you resume or leave for the main "
       "menu. Online the match goes on while the pause screen is open."},
      {RulesBlock::Paragraph, "Good luck, and enjoy the game!"},
  };
  return text;
}

// The automatic scroll stops at RulesScript::kScrollEnd: the text is set so that it fills the
// window then, down to its last line.
constexpr float kRulesWidth = 540, kTextSize = 28, kLineSpacing = 1.3f;

// The height a wrapped paragraph needs, from an average glyph width of half the font size.
float ParagraphHeight(const std::string& text) {
  // Rounding down keeps whole glyphs, and rounding up below gives a started line its full height.
  // 540 / 14 allows 38 characters a line, so 100 characters take 3 lines and 3 * 28 * 1.3 + 8 =
  // 117.2 units; an empty text still takes 8.
  const float perLine = std::floor(kRulesWidth / (kTextSize * 0.5f));
  const float lines = std::ceil(static_cast<float>(text.size()) / perLine);
  return lines * kTextSize * kLineSpacing + 8;
}

// Stacks the rules downward from the top of the window.
void AddRulesContent(GameObject* content, float top) {
  // The upper edge of the next block. Widgets are placed by their centre, so each case subtracts
  // half its height for the position and the full height plus a gap for the next block.
  float y = top;
  int n = 0;
  for (const RulesBlock& block : RulesText()) {
    // The number runs over blocks of every kind, so no two share a name: rules_0, rules_1 and so
    // on.
    const std::string name = "rules_" + std::to_string(n++);
    switch (block.kind) {
      case RulesBlock::Heading:
        // A heading uses 78 units in all: from y = 390 the gap leads to 374, the label of height
        // 52 is centred at 348 and ends at 322, and the next block starts at 312.
        y -= 16;
        AddLabel(content, name, block.text, {0, y - 26, 0}, 1, 38, kInk, {kRulesWidth, 52}, true);
        y -= 62;
        break;
      case RulesBlock::Paragraph: {
        // One estimate sizes the label, centres it and moves y on, so a value too small would let
        // the text run into the next block.
        const float height = ParagraphHeight(block.text);
        AddParagraph(content, name, block.text, {0, y - height / 2, 0}, 1, kTextSize, kInk,
                     {kRulesWidth, height});
        y -= height + 14;
        break;
      }
      case RulesBlock::Picture:
        // A picture is given 170 units whatever the size of its sprite, so a new one has to fit
        // that height at a scale of 0.75.
        AddSprite(content, name, block.text, {0, y - 85, 0}, 1, 0.75f);
        y -= 170;
        break;
    }
  }
}

}  // namespace

SettingScreen* BuildSettingScreen(int depth) {
  // The standard backdrop is declined because this screen makes its own below, with a button on it
  // that gives the script taps beside the panel.
  GameObject* overlay = AddOverlay(nullptr, "settingScreen", depth, false);
  auto* screen = overlay->AddComponent<SettingScreen>();
  screen->soundManager = SharedSoundManager();
  UISprite* backdrop = AddBackdrop(overlay, "m_ClosedOverLayButton", 0, 0.8f);
  screen->m_ClosedOverLayButton = backdrop->gameObject()->AddComponent<UIButton>();

  // Everything but the backdrop hangs under this object, so the script can move the panel while
  // the dimming stays in place.
  GameObject* panel = Place(overlay, "m_MoveingScreen");
  screen->m_MoveingScreen = panel;
  UISprite* bg = AddSizedSprite(panel, "Panel", "panel_medium", {}, 1, {580, 600});
  bg->gameObject()->AddComponent<BoxCollider>()->size = {580, 600};  // taps on it stay here
  AddRibbon(panel, "Settings", 300, 2);
  screen->m_ClosedButton = AddButton(panel, "m_ClosedButton", "btn_close", {250, 270, 0}, 4, 0.8f);
  screen->m_SFXButton = AddButton(panel, "m_SFXButton", "SoundOnButton", {-130, 90, 0}, 3);
  screen->m_MusicButton = AddButton(panel, "m_MusicButton", "MusicOnButton", {130, 90, 0}, 3);
  AddLabel(panel, "lbl_Sound", "Sound", {-130, -2, 0}, 3, 30, kInk, {200, 44}, true);
  AddLabel(panel, "lbl_Music", "Music", {130, -2, 0}, 3, 30, kInk, {200, 44}, true);
  screen->m_RateUs =
      AddCaptionButton(panel, "m_RateUs", "btn_gold", "Rate us", {0, -170, 0}, 3, kInk, 38, 0.9f);
  return screen;
}

RulesScript* BuildRulesScreen(int depth, GameObject* mainMenu) {
  GameObject* overlay = AddOverlay(nullptr, "rulesScript", depth);
  auto* rules = overlay->AddComponent<RulesScript>();
  rules->m_MainMenu = mainMenu;
  rules->soundManager = SharedSoundManager();
  AddSprite(overlay, "Panel", "panel_large", {0, -20, 0}, 1);
  AddRibbon(overlay, "Rules", 480, 3);
  rules->m_CloseButton = AddButton(overlay, "m_CloseButton", "btn_close", {268, 452, 0}, 4, 0.8f);

  // The window is fixed on the panel; the text moves up through it.
  GameObject* scroll = Place(overlay, "m_RulesScroll");
  // Clipping works on a whole panel, so the text needs one of its own; on the overlay's panel it
  // would also cut the ribbon and the close button. It takes the layer depth + 1, which the caller
  // has to leave free.
  auto* clip = scroll->AddComponent<UIPanel>();
  clip->depth = depth + 1;
  clip->clipping = true;
  // The window reaches from -40 + 430 = 390 down to -470, and the 390 given to AddRulesContent is
  // that upper edge. It is 20 wider than the text, 10 on each side.
  clip->clipCenter = {0, -40};
  clip->clipSize = {kRulesWidth + 20, 860};
  rules->m_RulesScroll = scroll->AddComponent<UIScrollView>();
  AddRulesContent(scroll, 390);
  return rules;
}

}  // namespace tarn::scenes

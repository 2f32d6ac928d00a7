/*
 * Lays out three overlays as scene roots, each on its own draw layer, from the same stack:
 * backdrop at 0, panel at 1, ribbon and content above. They come back hidden, so the holder of the
 * returned pointer has to activate them. The exit and promotion screens carry a script whose
 * button fields are filled here; the privacy panel carries none, and its OK button can be reached
 * only through the object tree.
 */
#include "scenes/shell_screens.h"

#include "scenes/common.h"
#include "scenes/screen_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {

using palette::kInk;

ExitScreenScript* BuildExitScreen(int depth, GameObject* mainMenu) {
  GameObject* screen = AddOverlay(nullptr, "exitScreenScript", depth);
  auto* exit = screen->AddComponent<ExitScreenScript>();
  AddSprite(screen, "Panel", "panel_small", {}, 1);
  // 210 is the top edge of panel_small as the ribbon needs it; the taller panel_medium below takes
  // 360. Another panel sprite needs its own value.
  AddRibbon(screen, "Leave Tarn?", 210, 2);
  AddSprite(screen, "Icon", "btn_exit", {0, 80, 0}, 2, 0.9f);
  AddParagraph(screen, "lbl_Message", "Do you want to quit the game?", {0, -6, 0}, 2, 30, kInk,
               {520, 50});
  exit->m_NoButton = AddCaptionButton(screen, "m_NoButton", "btn_green_small", "Stay",
                                      {-128, -120, 0}, 2, Color::White(), 34);
  exit->m_YesButton = AddCaptionButton(screen, "m_YesButton", "btn_red_small", "Quit",
                                       {128, -120, 0}, 2, Color::White(), 34);
  exit->soundManager = SharedSoundManager();
  // Stored as given, null included; the splash passes null because it has no menu to bring back.
  exit->mainMenu = mainMenu;
  return exit;
}

GameObject* BuildPrivacyPanel(int depth) {
  GameObject* screen = AddOverlay(nullptr, "m_PrivacyContainer", depth);
  AddSprite(screen, "Panel", "panel_small", {}, 1);
  AddRibbon(screen, "Your privacy", 210, 2);
  // The shield is tinted through the sprite's colour, so the art itself needs no green version.
  AddSprite(screen, "Icon", "icon_shield", {-222, 64, 0}, 2, 1.0f)->color =
      Color{0.247f, 0.651f, 0.420f, 1};
  AddParagraph(screen, "lbl_Message",
               "Your name, avatar and coins stay on this device. Our adverts are our own and "
               "track nothing.",
               {36, 40, 0}, 2, 26, kInk, {440, 150});
  AddCaptionButton(screen, "m_PrivacyOkButton", "btn_gold_small", "OK", {0, -128, 0}, 2, kInk, 36);
  return screen;
}

GlimmoAdScript* BuildPromotionPanel(int depth) {
  GameObject* screen = AddOverlay(nullptr, "glimmoAdScript", depth);
  auto* promotion = screen->AddComponent<GlimmoAdScript>();
  AddSprite(screen, "Panel", "panel_medium", {}, 1);
  AddRibbon(screen, "More games", 360, 2);
  // Glow and gift share one centre, and the glow is one depth lower so that it shines from behind.
  AddSprite(screen, "Glow", "glow", {0, 150, 0}, 2, 2.0f)->color = palette::kGoldLight;
  AddSprite(screen, "Gift", "btn_gift", {0, 150, 0}, 3, 1.5f);
  AddLabel(screen, "lbl_Title", "Pebble Race", {0, 20, 0}, 3, 46, kInk, {520, 64}, true);
  AddParagraph(screen, "lbl_Message",
               "The new board game from the makers of Tarn: race your pebbles home before your "
               "friends do. Free in the game catalogue.",
               {0, -86, 0}, 3, 27, kInk, {520, 120});
  promotion->m_InstallNowButton =
      AddCaptionButton(screen, "m_InstallNowButton", "btn_green", "Install now", {0, -236, 0}, 3,
                       Color::White(), 38);
  // Depth 6 keeps the close button above everything else on this panel, ribbon title included, as
  // it sits near the top right corner.
  promotion->m_CloseButton = AddButton(screen, "m_CloseButton", "btn_close", {262, 300, 0}, 6);
  return promotion;
}

}  // namespace tarn::scenes

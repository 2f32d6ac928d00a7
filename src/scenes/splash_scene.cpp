// "Splash": the first scene. Logo, the play button, the promotion panel and the exit screen.
#include "scenes/app_scenes.h"
#include "scenes/common.h"
#include "scenes/screen_parts.h"
#include "scenes/shell_screens.h"
#include "scenes/widgets.h"
#include "shell/ludo_splash_script.h"

namespace tarn::scenes {
namespace {

// Fills the script's fields as it lays out the screen. The two overlays are roots of their own,
// not children of the splash object, so hiding that object would not hide them.
void BuildSplash() {
  AddStartupStep();
  GameObject* root = Place(nullptr, "ludoSplashScript");
  auto* splash = root->AddComponent<LudoSplashScript>();
  splash->prfb_LoopBGSoundManager = "LoopBGSoundManager";
  AddSizedSprite(root, "Background", "bg_splash", {}, 0, {kCanvasWidth, kCanvasHeight});
  AddSprite(root, "Wordmark", "logo_wordmark", {0, 470, 0}, 2);
  Shadowed(AddLabel(root, "lbl_Motto", "The game of lines and leaps", {0, 370, 0}, 2, 30,
                    palette::kGoldLight, {600, 44}));
  // Depth 1 puts the glow between the background at 0 and the emblem at 2, with the same centre as
  // the emblem. The low alpha lets the background show through.
  AddSprite(root, "Glow", "glow", {0, 140, 0}, 1, 3.4f)->color = Color{0.97f, 0.85f, 0.54f, 0.35f};
  AddSprite(root, "Emblem", "logo_emblem", {0, 140, 0}, 2);

  splash->m_PlayButton = AddButton(root, "m_PlayButton", "btn_play", {0, -200, 0}, 3);
  Shadowed(
      AddLabel(root, "lbl_Play", "Tap to play", {0, -330, 0}, 2, 34, kTextOnDark, {400, 50}, true));

  splash->m_GlimmoAdButton = AddButton(root, "m_GlimmoAdButton", "btn_gift", {262, -520, 0}, 3);
  Shadowed(
      AddLabel(root, "lbl_MoreGames", "More games", {262, -592, 0}, 2, 24, kTextOnDark, {200, 36}));

  // The promotion gets layer 20 and the exit screen 40, so the exit question covers the promotion
  // if both are open.
  splash->glimmoAdScript = BuildPromotionPanel(20);
  splash->exitScreenScript = BuildExitScreen(40, nullptr);
  splash->soundManager = SharedSoundManager();
}

}  // namespace

void RegisterSplashScene() {
  RegisterScene("Splash", BuildSplash);
}

}  // namespace tarn::scenes

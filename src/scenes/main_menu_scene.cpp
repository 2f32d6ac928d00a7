// "MainMenu": the profile badge, the three ways into a match, settings and rules, and the
// overlays (privacy notice, exit screen, profile screens).
#include "scenes/app_scenes.h"
#include "scenes/common.h"
#include "scenes/menu_panels.h"
#include "scenes/profile_screens.h"
#include "scenes/screen_parts.h"
#include "scenes/shell_screens.h"
#include "scenes/widgets.h"
#include "shell/main_menu_script.h"

namespace tarn::scenes {
namespace {

using palette::kInk;

// A menu pill: the medallion is drawn at its left, the two lines of text right of it.
UIButton* AddMenuButton(GameObject* parent, std::string name, std::string sprite, std::string title,
                        std::string subtitle, float y) {
  // Both labels hang on the button's own object, so {22, 20} and {22, -20} are offsets from the
  // pill's centre and the text follows when y changes.
  UIButton* button = AddButton(parent, std::move(name), std::move(sprite), {0, y, 0}, 2);
  GameObject* o = button->gameObject();
  AddLabel(o, "lbl_Title", std::move(title), {22, 20, 0}, 3, 36, kInk, {330, 48}, true);
  // The same ink at 0.7 alpha keeps the subtitle weaker than the title.
  AddLabel(o, "lbl_Subtitle", std::move(subtitle), {22, -20, 0}, 3, 23,
           Color{kInk.r, kInk.g, kInk.b, 0.7f}, {330, 34});
  return button;
}

// The caption here is a child of parent, beside the button, and is placed 66 below it in parent's
// coordinates: Settings at y -410 has its caption at -476. Hiding the button alone leaves the
// caption showing.
UIButton* AddRoundButton(GameObject* parent, std::string name, std::string sprite,
                         std::string caption, float x, float y) {
  UIButton* button = AddButton(parent, std::move(name), std::move(sprite), {x, y, 0}, 2);
  // Built ahead of the call because caption is moved from there, and C++ does not fix the order in
  // which a call's arguments are evaluated.
  const std::string labelName = "lbl_" + caption;
  Shadowed(AddLabel(parent, labelName, std::move(caption), {x, y - 66, 0}, 2, 24, kTextOnDark,
                    {180, 36}));
  return button;
}

void BuildMainMenu() {
  AddStartupStep();
  AddSizedSprite(nullptr, "Background", "bg_main", {}, 0, {kCanvasWidth, kCanvasHeight});

  GameObject* root = Place(nullptr, "mainMenuScript");
  auto* menu = root->AddComponent<MainMenuScript>();
  BuildProfileBadge(root, {-128, 556, 0}, 20);
  AddSprite(root, "Glow", "glow", {0, 330, 0}, 1, 2.6f)->color = Color{0.97f, 0.85f, 0.54f, 0.25f};
  AddSprite(root, "Emblem", "logo_emblem", {0, 350, 0}, 2, 0.55f);
  AddSprite(root, "Wordmark", "logo_wordmark", {0, 188, 0}, 2, 0.72f);

  // The three pills step down by 150, at 30, -120 and -270; a fourth would run into the round
  // buttons at -410.
  menu->m_PlayWithComp = AddMenuButton(root, "m_PlayWithComp", "btn_menu_computer",
                                       "Play vs Computer", "Test your skill", 30);
  menu->m_PlayWithLocalMul = AddMenuButton(root, "m_PlayWithLocalMul", "btn_menu_local",
                                           "Play with a Friend", "Two players, one device", -120);
  menu->m_OnLineButton = AddMenuButton(root, "m_OnLineButton", "btn_menu_online", "Play Online",
                                       "Meet a player or a friend", -270);
  menu->m_SettingButton =
      AddRoundButton(root, "m_SettingButton", "btn_settings", "Settings", -90, -410);
  menu->m_RulesButton = AddRoundButton(root, "m_RulesButton", "btn_rules", "Rules", 90, -410);

  menu->settingScreen = BuildSettingScreen(50);
  menu->rulesScript = BuildRulesScreen(45, root);
  GameObject* privacy = BuildPrivacyPanel(60);
  menu->m_PrivacyContainer = privacy;
  // BuildPrivacyPanel returns just the panel, so its button is looked up by name. The child's name
  // must match this string, and it must carry a UIButton, since the result is used at once.
  menu->m_PrivacyOkButton = privacy->FindChild("m_PrivacyOkButton")->GetComponent<UIButton>();
  menu->exitScreenScript = BuildExitScreen(70, root);
  menu->soundManager = SharedSoundManager();
}

}  // namespace

void RegisterMainMenuScene() {
  RegisterScene("MainMenu", BuildMainMenu);
}

}  // namespace tarn::scenes

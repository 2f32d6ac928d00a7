// "PanelGallery": the emoji panel and the name keyboard, which no screen of the game opens, each
// behind a button, with what they hand back written on the screen.
#include "profile/player_profile.h"
#include "scenes/app_scenes.h"
#include "scenes/common.h"
#include "scenes/profile_screens.h"
#include "scenes/screen_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {
namespace {

// Opens the two panels and writes what each hands back to lbl_Result. Start uses both buttons and
// lbl_Coins without a null check, so the builder has to set them first.
class PanelGalleryScript : public Component {
 public:
  Ref<UIButton> m_EmojiButton;
  Ref<UIButton> m_KeyboardButton;
  Ref<UILabel> lbl_Result;
  Ref<UILabel> lbl_Coins;
  Ref<EmojiScreenScript> emojiScreenScript;
  Ref<KeyBoardCreen> keyBoardCreen;

  void Start() override {
    m_EmojiButton->AddOnClick(this, &PanelGalleryScript::EmojiButtonOnTap);
    m_KeyboardButton->AddOnClick(this, &PanelGalleryScript::KeyboardButtonOnTap);
    // Written once, with the number of coins held at that moment.
    lbl_Coins->text = "Coins: " + std::to_string(PlayerProfile::Coins());
  }
  void Update() override {
    // The back key counts only while the keyboard is showing. It goes through the keyboard's own
    // close handler, so it ends the same way as a tap on the close button.
    if (Input::GetBackKeyDown() && keyBoardCreen && keyBoardCreen->gameObject()->activeSelf())
      keyBoardCreen->ClosedButtomTap(keyBoardCreen->gameObject());
  }

  void EmojiButtonOnTap(GameObject*) {
    // The receiver is set before the panel opens, so no choice can come without one. Each tap sets
    // it anew.
    emojiScreenScript->_EmojiCallBack = {
        this, [this](const std::string& emoji) { lbl_Result->text = "Emoji: \"" + emoji + "\""; }};
    emojiScreenScript->gameObject()->SetActive(true);
  }
  void KeyboardButtonOnTap(GameObject*) {
    keyBoardCreen->gameObject()->SetActive(true);
    // The keyboard starts from the current avatar and name; the callback only prints the name it
    // receives and stores nothing in the profile.
    keyBoardCreen->ShowKeyBoard(
        PlayerProfile::AvatarName(), PlayerProfile::PlayerName(),
        {this, [this](const std::string& name) { lbl_Result->text = "Name: \"" + name + "\""; }});
  }
};

// Builds the buttons and labels, then the panels. The keyboard's layer, 30, lies over the emoji
// panel's, 20.
void BuildPanelGallery() {
  AddStartupStep();
  AddSizedSprite(nullptr, "Background", "bg_main", {}, 0, {kCanvasWidth, kCanvasHeight});
  GameObject* root = Place(nullptr, "panelGalleryScript");
  auto* gallery = root->AddComponent<PanelGalleryScript>();
  UILabel* title = AddLabel(root, "lbl_Title", "Panels", {0, 480, 0}, 2, 56, palette::kGoldLight,
                            {600, 80}, true);
  Shadowed(title);
  gallery->lbl_Coins = AddLabel(root, "lbl_Coins", "", {0, 380, 0}, 2, 32, kTextOnDark, {600, 50});
  gallery->m_EmojiButton = AddCaptionButton(root, "m_EmojiButton", "btn_teal", "Emoji panel",
                                            {0, 160, 0}, 2, kTextOnDark, 34);
  gallery->m_KeyboardButton = AddCaptionButton(root, "m_KeyboardButton", "btn_teal",
                                               "Name keyboard", {0, 20, 0}, 2, kTextOnDark, 34);
  gallery->lbl_Result =
      AddLabel(root, "lbl_Result", "", {0, -120, 0}, 2, 34, kTextOnDark, {640, 50}, true);
  gallery->emojiScreenScript = BuildEmojiScreen(20);
  gallery->keyBoardCreen = BuildKeyBoard(30);
}

}  // namespace

// The scene can be loaded by this name once this has run.
void RegisterPanelGalleryScene() {
  RegisterScene("PanelGallery", BuildPanelGallery);
}

}  // namespace tarn::scenes

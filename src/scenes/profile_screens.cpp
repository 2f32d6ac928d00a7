/*
 * Builds the profile badge with its three overlays, the emoji panel, the name keyboard and the
 * small templates that fill their lists. The builders only lay out widgets and store them in the
 * fields of the matching script; the scripts supply names, prices and reactions later, which is
 * why many labels start empty. Lists know their items by template name alone, so
 * RegisterProfileTemplates has to run before a script creates any. BuildProfileBadge makes the
 * overlays first and links them to the badge and to each other at the end.
 */
#include "scenes/profile_screens.h"

#include "profile/screens/avatar_item_script.h"
#include "profile/screens/avatar_nick_name_item_script.h"
#include "profile/screens/avatar_nick_name_script.h"
#include "profile/screens/avatar_screen_script.h"
#include "profile/screens/player_profile_script.h"
#include "scenes/common.h"
#include "scenes/screen_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {
namespace {

using palette::kInk;

// The grey given to the sprites of the free coins button while no video is ready.
constexpr Color kVideoButtonOff = Color::Grey(0.4f);

// Avatars are drawn at 140; the badge's socket holds about 106 of that.
constexpr float kBadgeAvatarScale = 0.76f;

void ScaleObject(UIWidget* widget, float scale) {
  widget->transform().localScale = {scale, scale, 1};
}

// --- Templates ------------------------------------------------------------------------------

GameObject* MakeAvatarItem(GameObject* parent) {
  // The root carries only the script; the cell, the avatar and the selection mark are children at
  // depths 3, 4 and 5, so each is drawn over the one before.
  GameObject* root = CreateObject("AvatarItem", parent);
  auto* item = root->AddComponent<AvatarItemScript>();
  UIButton* bg = AddButton(root, "m_BG", "avatar_cell", {}, 3);
  // AddButton puts the sprite, the collider and the button on one object, so the item takes the
  // first two from there.
  item->m_BG = bg->GetComponent<UISprite>();
  item->boxCollider = bg->GetComponent<BoxCollider>();
  item->m_AvatarIcon = AddSprite(root, "m_AvatarIcon", "UserIcon_01", {}, 4);
  UISprite* mark = AddSprite(root, "SelecteBg", "avatar_selected", {}, 5);
  // A new cell starts unselected; its script shows the mark through SelecteBg.
  mark->gameObject()->SetActive(false);
  item->SelecteBg = mark->gameObject();
  return root;
}

// The smaller cell of the first-run screen. The cell and the mark share the scale 0.8 so that they
// still line up, while the avatar is set to a fixed 110 by 110.
GameObject* MakeNickNameItem(GameObject* parent) {
  GameObject* root = CreateObject("AvatarNickNameItem", parent);
  auto* item = root->AddComponent<AvatarNickNameItemScript>();
  item->m_Bg = AddButton(root, "m_Bg", "avatar_cell", {}, 3, 0.8f)->GetComponent<UISprite>();
  item->m_AvatarIcon = AddSizedSprite(root, "m_AvatarIcon", "UserIcon_01", {}, 4, {110, 110});
  UISprite* mark = AddSprite(root, "SelecteBg", "avatar_selected", {}, 5, 0.8f);
  mark->gameObject()->SetActive(false);
  item->SelecteBg = mark->gameObject();
  return root;
}

// The button itself is the root of this template and there is no item script, so whoever creates
// it has to set the sprite and the tap handler.
GameObject* MakeEmojiItem(GameObject* parent) {
  UIButton* emoji = AddButton(parent, "EmojiItem", "Emoji_Happy", {}, 3);
  return emoji->gameObject();
}

// A bare sprite without script or collider; depth 6 draws it over the badge's own widgets, which
// go up to 4.
GameObject* MakeCoin(GameObject* parent) {
  return AddSprite(parent, "Coin", "coin", {}, 6, 0.6f)->gameObject();
}

// --- The three overlays of the badge --------------------------------------------------------

AvatarScreenScript* BuildAvatarPicker(int depth, SoundManager* sound) {
  GameObject* screen = AddOverlay(nullptr, "avatarScreenScript", depth);
  auto* picker = screen->AddComponent<AvatarScreenScript>();
  AddSprite(screen, "Panel", "panel_large", {}, 1);
  AddRibbon(screen, "Choose your avatar", 500, 2);
  AddLabel(screen, "lbl_Hint", "Tap the one you like", {0, 392, 0}, 2, 28,
           Color{kInk.r, kInk.g, kInk.b, 0.75f}, {520, 44});
  // The grid is centred on its own position, so the avatars stay in the middle of the panel
  // however many a row holds, up to three.
  GameObject* grid = Place(screen, "m_Grid", {0, -56, 0});
  auto* layout = grid->AddComponent<UIGrid>();
  layout->maxPerLine = 3;
  layout->centered = true;
  picker->m_Grid = layout;
  // A template name, not an object: it has to match the string in RegisterProfileTemplates letter
  // for letter, and the compiler cannot check that.
  picker->prfb_AvatarItem = "AvatarItem";
  picker->m_CloseButton = AddButton(screen, "m_CloseButton", "btn_close", {268, 418, 0}, 6);
  picker->soundManager = sound;
  return picker;
}

// Unlike the other overlays of the badge this one has no cross in the corner: the button "Let's
// play" takes the place of m_CloseButton, so leaving the screen goes through the same button as
// accepting the name and avatar.
AvatarNickNameScript* BuildFirstRunScreen(int depth, SoundManager* sound) {
  GameObject* screen = AddOverlay(nullptr, "avatarNickNameScript", depth);
  auto* firstRun = screen->AddComponent<AvatarNickNameScript>();
  AddSprite(screen, "Panel", "panel_large", {0, 20, 0}, 1);
  AddRibbon(screen, "Welcome to Tarn", 520, 2);
  AddParagraph(screen, "lbl_Intro",
               "Pick a name and an avatar.\nThey are how other players see you.", {0, 392, 0}, 2,
               28, kInk, {540, 80});
  firstRun->m_PlayerInput = AddInputField(screen, "m_PlayerInput", "lbl_PlayerInput", {0, 290, 0},
                                          2, {520, 96}, "Enter your name");
  // The table is placed by its left side, at -275, where the picker's grid is centred at 0.
  GameObject* table = Place(screen, "m_Grid", {-275, 212, 0});
  auto* rows = table->AddComponent<UITable>();
  rows->columns = 4;
  rows->padding = {10, 16};
  firstRun->m_Grid = rows;
  firstRun->prfb_AvatarItem = "AvatarNickNameItem";
  AddLabel(screen, "lbl_Later", "You can change both later in your profile.", {0, -262, 0}, 2, 25,
           Color{kInk.r, kInk.g, kInk.b, 0.7f}, {540, 40});
  firstRun->m_CloseButton = AddCaptionButton(screen, "m_CloseButton", "btn_green", "Let's play",
                                             {0, -372, 0}, 2, Color::White(), 38);
  firstRun->soundManager = sound;
  return firstRun;
}

// Leaves avatarScreenScript and playerProfileiConScript unset, because the picker and the badge do
// not exist yet; BuildProfileBadge fills them in.
PlayerProfileScript* BuildProfilePanel(int depth, SoundManager* sound) {
  GameObject* screen = AddOverlay(nullptr, "playerProfileScript", depth);
  auto* panel = screen->AddComponent<PlayerProfileScript>();
  AddSprite(screen, "Panel", "panel_medium", {}, 1);
  AddRibbon(screen, "Your profile", 360, 2);
  panel->m_PlayerIcon = AddSprite(screen, "m_PlayerIcon", "UserIcon_01", {0, 150, 0}, 3);
  AddSprite(screen, "AvatarFrame", "avatar_frame", {0, 150, 0}, 4);
  panel->m_PlayerEditButton =
      AddButton(screen, "m_PlayerEditButton", "btn_edit", {64, 96, 0}, 5, 0.55f);
  panel->lbl_PlayerName =
      AddLabel(screen, "lbl_PlayerName", "", {0, 18, 0}, 3, 44, kInk, {520, 64}, true);
  UIInput* input =
      AddInputField(screen, "InputName", "lbl_InputName", {0, 18, 0}, 3, {480, 90}, "Your name");
  // The field lies on the name label, both at (0, 18), so only one of them may be active at a
  // time; the label is the one that starts visible.
  input->gameObject()->SetActive(false);
  panel->InputName = input;
  panel->lbl_InputName = input->label;
  UIButton* rename = AddCaptionButton(screen, "m_EditNameButton", "btn_gold_small", "Edit",
                                      {0, -100, 0}, 3, kInk, 34);
  panel->m_EditNameButton = rename;
  // The script needs the caption as well as the button, so that it can change the word.
  // AddCaptionButton names it "lbl_Text", and the search has to come before the renaming below.
  // The result is used unchecked, so that name must stay the same there.
  UILabel* renameText = rename->gameObject()->FindChild("lbl_Text")->GetComponent<UILabel>();
  renameText->gameObject()->SetName("lbl_EditName");
  panel->lbl_EditName = renameText;
  AddParagraph(screen, "lbl_Note",
               "Your name and avatar are what the players you meet see. Tap the pencil to "
               "pick another avatar.",
               {0, -232, 0}, 2, 25, Color{kInk.r, kInk.g, kInk.b, 0.75f}, {520, 110});
  panel->m_CloseButton = AddButton(screen, "m_CloseButton", "btn_close", {262, 300, 0}, 6);
  panel->soundManager = sound;
  return panel;
}

// --- The badge ------------------------------------------------------------------------------

void BuildFreeCoinsButton(PlayerProfileiConScript* badge, GameObject* parent, Vector3 at) {
  // The sprites and the amount are children of the button, so they move and hide with it, and
  // their positions count from its centre.
  UIButton* button = AddButton(parent, "m_FreeCoinButton", "btn_free_coins", at, 1, 0.8f);
  GameObject* o = button->gameObject();
  badge->m_FreeCoinButton = button;
  // The badge gets the collider besides the button, so it can stop taps while the button stays
  // visible.
  badge->boxColliderFreeCoin = o->GetComponent<BoxCollider>();
  UISprite* coin = AddSprite(o, "m_FreeCoin", "coin", {-62, 5, 0}, 2, 0.6f);
  UILabel* amount =
      AddLabel(o, "lbl_Amount", "+50", {4, 6, 0}, 2, 28, Color::White(), {80, 40}, true);
  Shadowed(amount);
  UISprite* video = AddSprite(o, "m_FreeVideoiCon", "icon_video", {60, 5, 0}, 2, 0.55f);
  UISprite* tag = AddSprite(o, "m_FreeFree", "tag_free", {66, 36, 0}, 3, 0.62f);
  // A child of the tag, so the word vanishes with it when the badge hides m_FreeFree.
  AddLabel(tag->gameObject(), "lbl_Free", "FREE", {2, 2, 0}, 4, 16, Color::White(), {56, 24}, true);
  // Grey until a rewarded video is ready (the badge's routine keeps it so).
  for (UIWidget* part :
       std::initializer_list<UIWidget*>{button->GetComponent<UISprite>(), coin, video, tag})
    part->color = kVideoButtonOff;
  // The badge gets these three as objects, to switch on and off. The loop above greys four sprites
  // but not the two texts, which stay white.
  badge->m_FreeCoin = coin->gameObject();
  badge->m_FreeVideoiCon = video->gameObject();
  badge->m_FreeFree = tag->gameObject();
}

}  // namespace

// These names are repeated as plain strings in the prfb_ and pfb_ fields set by the builders here,
// so a renamed template has to be changed in both places.
void RegisterProfileTemplates() {
  RegisterTemplate("AvatarItem", MakeAvatarItem);
  RegisterTemplate("AvatarNickNameItem", MakeNickNameItem);
  RegisterTemplate("EmojiItem", MakeEmojiItem);
  RegisterTemplate("Coin", MakeCoin);
}

// Uses three layers, 10 apart: with overlayDepth 30 the profile panel is at 30, the first-run
// screen at 40 and the avatar picker at 50. The picker has to be above the panel, which opens it.
// The overlays have no parent, so parent and at place only the badge.
PlayerProfileiConScript* BuildProfileBadge(GameObject* parent, Vector3 at, int overlayDepth) {
  SoundManager* sound = SharedSoundManager();
  PlayerProfileScript* panel = BuildProfilePanel(overlayDepth, sound);
  AvatarNickNameScript* firstRun = BuildFirstRunScreen(overlayDepth + 10, sound);
  AvatarScreenScript* picker = BuildAvatarPicker(overlayDepth + 20, sound);

  GameObject* root = Place(parent, "playerProfileiConScript", at);
  auto* badge = root->AddComponent<PlayerProfileiConScript>();
  // The plate sits on the root itself, so the whole badge is one button. MakePixelPerfect takes
  // the size from the sprite and has to come before the collider copies it.
  auto* plate = root->AddComponent<UISprite>();
  plate->spriteName = "profile_badge";
  plate->depth = 1;
  plate->MakePixelPerfect();
  root->AddComponent<BoxCollider>()->size = {plate->width, plate->height};
  badge->m_ProfilePanelButton = root->AddComponent<UIButton>();

  // The avatar at depth 2 lies between the plate and the frame at 3. Icon and frame share centre
  // and scale, so a change to one needs the same change to the other.
  UISprite* icon = AddSprite(root, "m_PlayerIcon", "UserIcon_01", {-164, 2, 0}, 2);
  ScaleObject(icon, kBadgeAvatarScale);
  badge->m_PlayerIcon = icon;
  badge->m_PlayerIconButton =
      AddButton(root, "m_PlayerIconButton", "avatar_frame", {-164, 2, 0}, 3, kBadgeAvatarScale);

  UILabel* name =
      AddLabel(root, "lbl_PlayerName", "", {34, 22, 0}, 2, 34, kTextOnDark, {250, 48}, true);
  Shadowed(name);
  badge->lbl_PlayerName = name;
  UILabel* hint = AddLabel(root, "lbl_Hint", "View profile", {34, -26, 0}, 2, 22,
                           Color{kTextOnDark.r, kTextOnDark.g, kTextOnDark.b, 0.7f}, {250, 34});
  hint->alignment = UILabel::Alignment::Center;
  UIInput* input =
      AddInputField(root, "InputName", "lbl_InputName", {34, 22, 0}, 4, {264, 66}, "Your name");
  // Hidden because it covers the name label, which has the same centre; depth 4 draws it over
  // everything else on the plate.
  input->gameObject()->SetActive(false);
  badge->InputName = input;
  badge->lbl_InputName = input->label;
  badge->m_EditNameButton = AddButton(root, "m_EditNameButton", "btn_edit", {194, 26, 0}, 3, 0.5f);
  badge->m_ShareButton = AddButton(root, "m_ShareButton", "btn_share", {194, -30, 0}, 3, 0.5f);

  // The amount hangs under the coin display, so hud_Coin shows or hides both at once.
  UISprite* hud = AddSprite(root, "hud_Coin", "coin_hud", {358, 34, 0}, 1);
  UILabel* coins =
      AddLabel(hud->gameObject(), "lbl_Coins", "", {32, 3, 0}, 2, 32, kTextOnDark, {140, 46}, true);
  // The counter goes on the label's own object, as it changes that label's text; it stays idle
  // until a script starts it.
  AddIdleTween<TweenLabelCounter>(coins->gameObject());
  badge->hud_Coin = hud->gameObject();
  badge->lbl_Coins = coins;
  badge->pfb_Coin = "Coin";
  BuildFreeCoinsButton(badge, root, {358, -52, 0});

  // The links go in last because they run both ways: the badge opens the panel, and the panel
  // needs the badge and the picker. All are set before the badge is returned.
  badge->avatarScreenScript = picker;
  badge->avatarNickNameScript = firstRun;
  badge->playerProfileScript = panel;
  badge->soundManager = sound;
  panel->avatarScreenScript = picker;
  panel->playerProfileiConScript = badge;
  return badge;
}

// The caller still has to set _EmojiCallBack before showing the panel, since nothing here does. As
// on the settings screen, the backdrop is made by hand so that it can carry a button.
EmojiScreenScript* BuildEmojiScreen(int depth) {
  GameObject* screen = AddOverlay(nullptr, "emojiScreenScript", depth, /*backdrop=*/false);
  auto* emojis = screen->AddComponent<EmojiScreenScript>();
  UISprite* dim = AddBackdrop(screen, "m_OverLay", 0, 0.8f);
  emojis->m_OverLay = dim->gameObject()->AddComponent<UIButton>();
  AddSprite(screen, "Panel", "panel_medium", {}, 1);
  AddRibbon(screen, "Emojis", 360, 2);
  GameObject* grid = Place(screen, "m_Grid", {0, 16, 0});
  auto* layout = grid->AddComponent<UIGrid>();
  // With four cells of 130 in a centred row, their centres fall at -195, -65, 65 and 195.
  layout->maxPerLine = 4;
  layout->cellWidth = 130;
  layout->cellHeight = 120;
  layout->centered = true;
  emojis->m_Grid = layout;
  emojis->prfb_EmojiItem = "EmojiItem";
  AddSprite(screen, "PriceCoin", "coin", {-62, -282, 0}, 2, 0.7f);
  UILabel* price = AddLabel(screen, "lbl_Msg", "", {64, -280, 0}, 2, 32, kInk, {200, 50}, true);
  // Aligned left so that the price starts beside the coin however long it is: the label's left
  // edge is at 64 - 100 = -36, and the coin's centre at -62.
  price->alignment = UILabel::Alignment::Left;
  emojis->lbl_Msg = price;
  emojis->m_CloseButton = AddButton(screen, "m_CloseButton", "btn_close", {262, 300, 0}, 6);
  emojis->soundManager = SharedSoundManager();
  return emojis;
}

KeyBoardCreen* BuildKeyBoard(int depth) {
  // The keyboard's rest place is the bottom of the screen.
  GameObject* screen = AddOverlay(nullptr, "keyBoardCreen", depth, /*backdrop=*/false);
  screen->transform.localPosition = {0, -360, 0};
  // The backdrop is a child of the lowered screen, so it is raised by the same 360 to cover the
  // whole canvas again: -360 + 360 = 0. Change both numbers together.
  AddBackdrop(screen, "Backdrop", 0, 0.55f)->transform().localPosition = {0, 360, 0};
  auto* keyboard = screen->AddComponent<KeyBoardCreen>();
  // All keys, the name and the avatar hang under this body, so the script can handle them as one
  // object, apart from the backdrop.
  GameObject* body = AddSprite(screen, "m_KeyBoardContainer", "keyboard_bg", {}, 1)->gameObject();
  keyboard->m_KeyBoardContainer = body;

  UISprite* avatar = AddSprite(body, "spr_Avatar", "UserIcon_01", {-288, 196, 0}, 3);
  ScaleObject(avatar, 0.56f);
  AddSprite(body, "AvatarFrame", "avatar_frame", {-288, 196, 0}, 4, 0.56f);
  keyboard->spr_Avatar = avatar;
  UILabel* name =
      AddLabel(body, "lbl_Playername", "", {-56, 196, 0}, 3, 42, kTextOnDark, {330, 60}, true);
  name->alignment = UILabel::Alignment::Left;
  Shadowed(name);
  keyboard->lbl_Playername = name;
  // Clear and done exist twice, here beside the name and again in the bottom row. Each is a
  // separate button with its own field, so the script has to connect all four.
  keyboard->m_CLRButton2 =
      AddButton(body, "m_CLRButton2", "key_action_red", {176, 196, 0}, 3, 0.7f);
  AddSprite(keyboard->m_CLRButton2->gameObject(), "Icon", "icon_backspace", {0, 4, 0}, 4, 0.6f);
  keyboard->m_DoneButton2 = AddButton(body, "m_DoneButton2", "key_action", {282, 196, 0}, 3, 0.7f);
  AddSprite(keyboard->m_DoneButton2->gameObject(), "Icon", "icon_tick", {0, 4, 0}, 4, 0.6f)->color =
      kInk;
  keyboard->m_ClosedButtom = AddButton(body, "m_ClosedButtom", "btn_close", {306, 326, 0}, 5, 0.6f);

  // The three arrays run in parallel: index r picks the letters, the height and the keyboard field
  // of one row, so a further row needs an entry in each and a higher loop limit.
  const char* letters[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const float rowY[] = {90, -8, -106};
  Ref<GameObject>* rows[] = {&keyboard->m_Row1, &keyboard->m_Row2, &keyboard->m_Row3};
  for (int r = 0; r < 3; ++r) {
    GameObject* row = Place(body, "m_Row" + std::to_string(r + 1), {0, rowY[r], 0});
    *rows[r] = row;
    const std::string keys = letters[r];
    // Keys stand 70 apart, and half of that for each gap centres the row on 0. Ten keys run from
    // -315 to 315, nine from -280 to 280 and seven from -210 to 210.
    const float left = -35.0f * static_cast<float>(keys.size() - 1);
    // Key names count from 1 and start again in each row, so a name is unique only within its row
    // object and has to be looked up there. The letter exists only as the caption.
    for (size_t n = 0; n < keys.size(); ++n)
      AddCaptionButton(row, KeyBoardCreen::KeyName(static_cast<int>(n) + 1), "key",
                       std::string(1, keys[n]), {left + 70.0f * static_cast<float>(n), 0, 0}, 3,
                       kInk, 36);
  }
  // The bottom row keeps the step of 98 between the letter rows: 90, -8, -106, -204.
  keyboard->m_CLRButton1 = AddButton(body, "m_CLRButton1", "key_action_red", {-262, -204, 0}, 3);
  AddSprite(keyboard->m_CLRButton1->gameObject(), "Icon", "icon_backspace", {0, 4, 0}, 4, 0.7f);
  keyboard->m_SpaceButton =
      AddCaptionButton(body, "m_SpaceButton", "key_wide", "space", {0, -204, 0}, 3, kInk, 30);
  keyboard->m_DoneButton1 = AddButton(body, "m_DoneButton1", "key_action", {262, -204, 0}, 3);
  AddSprite(keyboard->m_DoneButton1->gameObject(), "Icon", "icon_tick", {0, 4, 0}, 4, 0.7f)->color =
      kInk;
  return keyboard;
}

}  // namespace tarn::scenes

/*
 * Builds the friend list, the screen for adding a friend and the pair of buttons that lead to
 * them, attaching the scripts and filling in their references. BuildFriendScreens makes both
 * screens and links them to each other; its result is then passed to BuildFriendButtons, so it has
 * to run first. List rows are not made here: the list holds the name of a template that
 * RegisterFriendTemplates registers. Both screens and the buttons share one effect player.
 */
#include "scenes/friends_screens.h"

#include "scenes/common.h"
#include "scenes/screen_parts.h"
#include "scenes/widgets.h"
#include "social/friend_prefab_script.h"

namespace tarn::scenes {
namespace {

using palette::kInk;

// The ink colour at 70% opacity, for secondary text such as ids and hints.
constexpr Color kInkSoft{kInk.r, kInk.g, kInk.b, 0.7f};
constexpr float kRowWidth = 600;
constexpr float kListTop = 360;
constexpr float kListHeight = 700;

// Builds one blank row; name and id stay empty until they are filled in for a friend. The depths
// put the card at 1, dot and texts at 2, the buttons at 3 and the tick mark at 4, so nothing is
// hidden behind the card.
GameObject* MakeFriendRow(GameObject* parent) {
  GameObject* root = CreateObject("FriendPrefab", parent);
  auto* row = root->AddComponent<FriendPrefabScript>();
  auto* card = root->AddComponent<UISprite>();
  card->spriteName = "card_row";
  card->depth = 1;
  card->MakePixelPerfect();
  UISprite* dot = AddSprite(root, "m_Status", "status_dot", {-256, 0, 0}, 2, 1.1f);
  dot->color = FriendPrefabScript::kOffline;
  row->m_Status = dot;
  // Name and id share the x position and the width of 340, so with left alignment both begin at
  // the same edge.
  UILabel* name = AddLabel(root, "lbl_Name", "", {-56, 20, 0}, 2, 32, kInk, {340, 44}, true);
  name->alignment = UILabel::Alignment::Left;
  row->lbl_Name = name;
  UILabel* id = AddLabel(root, "lbl_Id", "", {-56, -24, 0}, 2, 24, kInkSoft, {340, 36});
  id->alignment = UILabel::Alignment::Left;
  row->lbl_Id = id;
  // Delete and invite sit on the same spot at x 232, so a row should show only one of them at a
  // time; this builder does not choose.
  row->m_DeleteButton = AddButton(root, "m_DeleteButton", "btn_delete", {232, 0, 0}, 3, 0.8f);
  row->m_SendInviteButton =
      AddButton(root, "m_SendInviteButton", "btn_invite", {232, 0, 0}, 3, 0.8f);
  UISprite* mark = AddSprite(root, "m_TickMark", "select_check", {150, 0, 0}, 4);
  // Hidden by zero alpha instead of being switched off, so showing it takes an alpha change.
  mark->SetAlpha(0);
  row->m_TickMark = mark;
  return root;
}

ShowFriendScreen* BuildFriendsList(GameObject* parent, int depth, SoundManager* sound) {
  GameObject* screen = AddOverlay(parent, "m_ShowFriendScreen", depth);
  auto* list = screen->AddComponent<ShowFriendScreen>();
  AddSprite(screen, "Panel", "panel_large", {}, 1);
  UILabel* header = AddRibbon(screen, "Friends", 500, 2);
  // AddRibbon takes no object name, so the header gets its own afterwards.
  header->gameObject()->SetName("lbl_Header");
  list->lbl_Header = header;
  list->m_ClosedButton = AddButton(screen, "m_ClosedButton", "btn_close", {268, 440, 0}, 6);

  // The rows scroll inside a clipped window; the table stacks them from its top left corner.
  GameObject* window = AddPanel(screen, "m_ScrollView", depth + 1, {0, 20, 0});
  // Relies on AddPanel having put a UIPanel on the window; the result is used without a null
  // check.
  auto* clip = window->GetComponent<UIPanel>();
  clip->clipping = true;
  // 20 wider than a row, which leaves 10 to spare on each side of a centred row.
  clip->clipSize = {kRowWidth + 20, kListHeight};
  window->AddComponent<UIScrollView>();
  // Half the row width to the left, x = -300, so that rows laid out rightwards from the table's
  // corner are centred in the window.
  GameObject* rows = Place(window, "table", {-kRowWidth / 2, kListTop, 0});
  auto* table = rows->AddComponent<UITable>();
  table->padding = {0, 12};
  list->table = table;
  // Must match the name used in RegisterFriendTemplates, as the list refers to its row template by
  // this text alone.
  list->prfb_FriendPrefab = "FriendPrefab";

  list->lbl_NoFriend =
      AddParagraph(screen, "lbl_NoFriend", "No friends yet.\nAdd a friend with their player ID.",
                   {0, 80, 0}, 2, 32, kInkSoft, {520, 100});
  list->m_AddFriendButton = AddCaptionButton(screen, "m_AddFriendButton", "btn_gold_small",
                                             "Add friend", {-130, -420, 0}, 2, kInk, 30);
  UIButton* all = AddCaptionButton(screen, "m_InviteAllFriendButton", "btn_plum_small",
                                   "Invite all", {130, -420, 0}, 2, kTextOnDark, 30);
  // Starts switched off; the list keeps a reference, so it can still be turned on later.
  all->gameObject()->SetActive(false);
  list->m_InviteAllFriendButton = all;
  list->soundManager = sound;
  return list;
}

// The same pattern as the list on a smaller panel. Its link back to the list is left unset here,
// because BuildFriendScreens fills it in.
AddFriendScreen* BuildAddFriend(GameObject* parent, int depth, SoundManager* sound) {
  GameObject* screen = AddOverlay(parent, "m_AddFriendScreen", depth);
  auto* add = screen->AddComponent<AddFriendScreen>();
  AddSprite(screen, "Panel", "panel_small", {}, 1);
  AddRibbon(screen, "Add friend", 210, 2);
  AddLabel(screen, "lbl_Hint", "Your friend's player ID", {0, 110, 0}, 2, 28, kInkSoft, {520, 40});
  add->m_AddPlayerIdInput = AddInputField(screen, "m_AddPlayerIdInput", "lbl_AddPlayerIdInput",
                                          {0, 30, 0}, 2, {520, 96}, "enter friend ID");
  add->m_AddButton = AddCaptionButton(screen, "m_AddButton", "btn_green_small", "Add", {0, -110, 0},
                                      2, Color::White(), 34);
  add->m_ClosedButton = AddButton(screen, "m_ClosedButton", "btn_close", {256, 176, 0}, 6);
  add->soundManager = sound;
  return add;
}

}  // namespace

void RegisterFriendTemplates() {
  RegisterTemplate("FriendPrefab", MakeFriendRow);
}

// The add screen lies 10 above the list, clear of the list's scroll window at depth + 1: with
// depth 20 the list is at 20, its window at 21 and the add screen at 30.
FriendScreens BuildFriendScreens(GameObject* parent, int depth) {
  SoundManager* sound = SharedSoundManager();
  FriendScreens screens;
  screens.root = Place(parent, "FriendScreens");
  screens.showFriendScreen = BuildFriendsList(screens.root, depth, sound);
  screens.addFriendScreen = BuildAddFriend(screens.root, depth + 10, sound);
  // Each screen refers to the other, so the links can be set only once both exist.
  screens.showFriendScreen->addFriendScreen = screens.addFriendScreen;
  screens.addFriendScreen->showFriendScreen = screens.showFriendScreen;
  return screens;
}

// Both screens in the argument must be set, as they are dereferenced unchecked. The buttons stand
// 60 to either side of the given position.
AddShowFriendManagerScript* BuildFriendButtons(GameObject* parent, Vector3 at, int depth,
                                               const FriendScreens& screens) {
  GameObject* root = Place(parent, "addShowFriendManagerScript", at);
  auto* buttons = root->AddComponent<AddShowFriendManagerScript>();
  buttons->m_AddFriendButton =
      AddButton(root, "m_AddFriendButton", "btn_add_friend", {-60, 0, 0}, depth);
  buttons->m_ShowFriendsButton =
      AddButton(root, "m_ShowFriendsButton", "btn_friends", {60, 0, 0}, depth);
  // The script takes the screens' objects, not their components.
  buttons->m_AddFriendScreen = screens.addFriendScreen->gameObject();
  buttons->m_ShowFrienScreen = screens.showFriendScreen->gameObject();
  buttons->soundManager = SharedSoundManager();
  return buttons;
}

}  // namespace tarn::scenes

// "OnLineModeScene", the online lobby: the player's card with renaming and the chat status, the
// three ways into an online game, the friends screens, and the name and game id entries.
#include "online/disconnected_script.h"
#include "online/live_mode_selected_script.h"
#include "profile/player_profile.h"
#include "scenes/common.h"
#include "scenes/friends_screens.h"
#include "scenes/online_scenes.h"
#include "scenes/screen_parts.h"
#include "scenes/widgets.h"
#include "shell/constants.h"

namespace tarn::scenes {
namespace {

using palette::kCream;
using palette::kInk;

// The y of the card's centre. The card is 200 high, so it spans 280 to 480, and what lies on it is
// placed relative to this value and moves along when it changes.
constexpr float kCardRow = 380;

// A way into a game: a pill (its own sprite child, so that it can be tinted alone) with a title.
UIButton* AddWayButton(GameObject* parent, std::string name, std::string pillName,
                       std::string sprite, std::string title, float y, GameObject** pill) {
  // The tap area and the button sit on the outer object and the pill is a child, so a tint on the
  // pill leaves the title alone. The sprite has to exist before the collider, which copies its
  // size. A caller that has no use for the pill passes null.
  GameObject* o = Place(parent, std::move(name), {0, y, 0});
  UISprite* body = AddSprite(o, std::move(pillName), std::move(sprite), {}, 2, 1.2f);
  o->AddComponent<BoxCollider>()->size = {body->width, body->height};
  auto* button = o->AddComponent<UIButton>();
  Shadowed(
      AddLabel(o, "lbl_Text", std::move(title), {0, 6, 0}, 3, 40, kTextOnDark, {380, 60}, true));
  if (pill) *pill = body->gameObject();
  return button;
}

// The overlay has no script of its own: the field and the button go straight to the lobby, which
// handles them, and the caller stores the returned object so that the lobby can show and hide it.
// Ok is the one button here; there is no cancel.
GameObject* BuildNameEntry(LiveModeSelectedScript& lobby) {
  GameObject* screen = AddOverlay(nullptr, "m_EnterNameScreen", 40);
  AddSprite(screen, "Panel", "panel_small", {}, 1);
  AddRibbon(screen, "Your name", 210, 2);
  lobby.m_PlayerInput = AddInputField(screen, "m_PlayerInput", "lbl_PlayerInput", {0, 40, 0}, 2,
                                      {520, 96}, "Enter your name");
  lobby.m_OkButton = AddCaptionButton(screen, "m_OkButton", "btn_green_small", "Ok", {0, -110, 0},
                                      2, Color::White(), 34);
  return screen;
}

// Wired to the lobby in the same way as the name entry and on the same layer, 40. That is below
// the friends screens, built from 60, and the disconnected panel at 80. The hint shows the five
// digits a game id has.
GameObject* BuildGameIdEntry(LiveModeSelectedScript& lobby) {
  GameObject* screen = AddOverlay(nullptr, "m_EnterGameNumberScreen", 40);
  AddSprite(screen, "Panel", "panel_small", {}, 1);
  AddRibbon(screen, "Game id", 210, 2);
  lobby.InputGameId =
      AddInputField(screen, "InputGameId", "lbl_InputGameId", {0, 40, 0}, 2, {520, 96}, "11111");
  lobby.m_JoinGameButton = AddCaptionButton(screen, "m_JoinGameButton", "btn_green_small", "Join",
                                            {-130, -110, 0}, 2, Color::White(), 34);
  lobby.m_CancelGameButton = AddCaptionButton(screen, "m_CancelGameButton", "btn_red_small",
                                              "Cancel", {130, -110, 0}, 2, Color::White(), 34);
  return screen;
}

// Returns nothing because the lobby keeps no link to this panel: its own script gets the sounds
// and the button. Layer 80 puts the message over the other overlays of the lobby, whichever is
// open when the connection drops.
void BuildDisconnectedPanel(SoundManager* sounds) {
  GameObject* screen = AddOverlay(nullptr, "disconnectedScript", 80);
  auto* panel = screen->AddComponent<DisconnectedScript>();
  panel->_SoundManager = sounds;
  AddSprite(screen, "Panel", "panel_small", {}, 1);
  AddRibbon(screen, "Disconnected", 210, 2);
  AddParagraph(screen, "lbl_Message", "The connection to the server was lost.", {0, 40, 0}, 2, 32,
               kInk, {500, 120});
  panel->m_OkButton = AddCaptionButton(screen, "m_OkButton", "btn_green_small", "Ok", {0, -110, 0},
                                       2, Color::White(), 34);
}

// Runs as the builder of the scene. The lobby component is made early, since nearly every later
// step stores a widget in one of its fields, and the overlays come last because they take the
// finished lobby or the friends screens as input.
void BuildOnLineModeScene() {
  AddStartupStep();
  SoundManager* sounds = SharedSoundManager();
  AddSizedSprite(nullptr, "Background", "bg_main", {}, 0, {kCanvasWidth, kCanvasHeight});

  GameObject* root = Place(nullptr, "liveModeSelectedScript");
  auto* lobby = root->AddComponent<LiveModeSelectedScript>();
  lobby->_SoundManager = sounds;
  lobby->m_BackButton = AddButton(root, "m_BackButton", "btn_back", {-290, 570, 0}, 2, 0.8f);
  Shadowed(
      AddLabel(root, "lbl_Title", "Play Online", {0, 570, 0}, 2, 48, kTextOnDark, {400, 64}, true));

  // The player's card.
  AddSizedSprite(root, "Card", "panel_plain", {0, kCardRow, 0}, 1, {640, 200})->color =
      palette::kTeal;
  // The avatar is read from the profile while the scene is built, and no field of the lobby
  // receives this sprite.
  AddSprite(root, "Avatar", PlayerProfile::AvatarName(), {-240, kCardRow, 0}, 2, 0.8f);
  UILabel* name = Shadowed(AddLabel(root, "lbl_PlayerName", "", {-20, kCardRow + 40, 0}, 3, 38,
                                    kTextOnDark, {320, 56}, true));
  name->alignment = UILabel::Alignment::Left;
  lobby->lbl_PlayerName = name;
  // The entry field covers the name label exactly in place and width, at (-20, 420) and 320 wide,
  // so it starts hidden; with both active the two texts would be drawn over each other.
  UIInput* rename = AddInputField(root, "InputName", "lbl_InputName", {-20, kCardRow + 40, 0}, 3,
                                  {320, 70}, "Enter your name");
  rename->gameObject()->SetActive(false);
  lobby->InputName = rename;
  lobby->lbl_InputName = rename->label;
  lobby->m_EditNameButton =
      AddButton(root, "m_EditNameButton", "btn_edit", {190, kCardRow + 40, 0}, 3, 0.6f);
  UILabel* id =
      AddLabel(root, "lbl_PlayerID", "", {-20, kCardRow - 30, 0}, 3, 28, kCream, {320, 44});
  id->alignment = UILabel::Alignment::Left;
  lobby->lbl_PlayerID = id;
  lobby->m_ShareIDButton =
      AddButton(root, "m_ShareIDButton", "btn_share", {260, kCardRow - 30, 0}, 3, 0.6f);
  UISprite* dot =
      AddSprite(root, "m_MyChatStatus", "status_dot", {-190, kCardRow - 60, 0}, 4, 1.2f);
  // Mid-grey is only the starting colour; the lobby holds the sprite and can recolour it.
  dot->color = {0.5f, 0.5f, 0.5f, 1};
  lobby->m_MyChatStatus = dot;

  lobby->m_PlayNowButton =
      AddWayButton(root, "m_PlayNowButton", "bg", "btn_green", "Play now", 130, nullptr);
  // Of the three pills only this one is kept, so that the lobby can reach it apart from its title.
  // AddWayButton fills the pointer before it returns. The three buttons stand 170 apart, at 130,
  // -40 and -210.
  GameObject* friendPill = nullptr;
  lobby->m_NewGameButton = AddWayButton(root, "m_NewGameButton", "m_PlayFriendButtonBg", "btn_plum",
                                        "New friend game", -40, &friendPill);
  lobby->m_PlayFriendButtonBg = friendPill;
  lobby->m_JoinFriendGameButton = AddWayButton(root, "m_JoinFriendGameButton", "bg", "btn_teal",
                                               "Join a friend's game", -210, nullptr);

  // The friends screens come first because the buttons that open them take the finished set. They
  // are built without a parent, so hiding the lobby's root would not hide them.
  const FriendScreens friends = BuildFriendScreens(nullptr, 60);
  BuildFriendButtons(root, {0, -400, 0}, 3, friends);

  lobby->m_EnterNameScreen = BuildNameEntry(*lobby);
  lobby->m_EnterGameNumberScreen = BuildGameIdEntry(*lobby);
  BuildDisconnectedPanel(sounds);
}

}  // namespace

// Only ties the builder to the scene's name; the widgets are made when the scene is loaded, so
// this has to run before that.
void RegisterOnLineModeScene() {
  RegisterScene(std::string(Constants::OnLineModeScene), BuildOnLineModeScene);
}

}  // namespace tarn::scenes

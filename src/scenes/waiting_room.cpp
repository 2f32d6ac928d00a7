// The waiting room of an online match: who is in the room, the countdown or the friend room's
// game id and layout choice, Go, and the time-out screen.
#include "scenes/friends_screens.h"
#include "scenes/online_scenes.h"
#include "scenes/screen_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {
namespace {

using palette::kCream;
using palette::kInk;

// The room's own layer. The time-out screen is placed 5 above it and the friend screens 10 above
// it, so raising this moves the whole stack together.
constexpr int kDepth = 15;
// Both badge places, the emblem between them, the search ring and the connecting text are all set
// out on this row.
constexpr float kBadgeRow = 160;
constexpr float kLayoutRow = -150;

// Depth 3 is fixed here: it counts inside the panel the text is put under, above that panel's
// background at 0.
UILabel* AddText(GameObject* parent, std::string name, std::string text, Vector3 at, float size,
                 Vector2 box = {600, 50}) {
  return Shadowed(
      AddLabel(parent, std::move(name), std::move(text), at, 3, size, kTextOnDark, box));
}

void BuildLayoutButtons(GameObject* panel, OnLineControllerScript& room) {
  // The two arrays hold the addresses of the room's numbered fields so that one loop can fill
  // them. Entry i of both must belong to layout i, since the same index picks the sprite and the
  // object names.
  Ref<UIButton>* buttons[] = {&room.m_GameMode0, &room.m_GameMode1, &room.m_GameMode2};
  Ref<GameObject>* marks[] = {&room.m_SelectedImage_Mode0, &room.m_SelectedImage_Mode1,
                              &room.m_SelectedImage_Mode2};
  for (int layout = 0; layout < 3; ++layout) {
    const std::string n = std::to_string(layout);
    // Layouts 0, 1 and 2 land at x -170, 0 and 170.
    const float x = (layout - 1) * 170.0f;
    *buttons[layout] =
        AddButton(panel, "m_GameMode" + n, "layout_" + n, {x, kLayoutRow, 0}, 3, 0.75f);
    // The frame lies one depth above its button but has no collider, so it does not take the
    // button's taps. All three start hidden, so no layout looks chosen until a mark is activated.
    UISprite* mark = AddSizedSprite(panel, "m_SelectedImage_Mode" + n, "select_frame",
                                    {x, kLayoutRow, 0}, 4, {134, 178});
    mark->gameObject()->SetActive(false);
    *marks[layout] = mark->gameObject();
  }
}

// Positions inside are relative to y -300, so the hint at 90 appears at -210 on the panel. The one
// object can hide hint, plate, id and button together.
GameObject* BuildShareScreen(GameObject* panel, OnLineControllerScript& room) {
  GameObject* share = Place(panel, "m_ShareScreen", {0, -300, 0});
  AddText(share, "lbl_Hint", "Your friend joins with this game id", {0, 90, 0}, 28);
  // The plate and the id on it sit 50 left of centre to leave room for the share button at x 200.
  AddSprite(share, "plate", "game_id_plate", {-50, 0, 0}, 3);
  room.lbl_GameId = AddLabel(share, "lbl_GameId", "", {-50, 4, 0}, 4, 56, kCream, {300, 80}, true);
  room.m_ShareButton = AddButton(share, "m_ShareButton", "btn_share", {200, 0, 0}, 4);
  share->SetActive(false);
  return share;
}

// A child of the room, yet on its own layer, so its depths 1 and 2 still draw above all of the
// room's widgets. AddOverlay has already hidden it and given it a backdrop that stops taps on the
// room.
GameObject* BuildTimeOutScreen(GameObject* panel, OnLineControllerScript& room) {
  GameObject* screen = AddOverlay(panel, "m_TimeOutScreen", kDepth + 5);
  AddSprite(screen, "Panel", "panel_small", {}, 1);
  AddRibbon(screen, "Time over", 210, 2);
  AddParagraph(screen, "lbl_Message", "The other player is no longer here. Please try again.",
               {0, 40, 0}, 2, 32, kInk, {500, 120});
  room.m_OkButton = AddCaptionButton(screen, "m_OkButton", "btn_green_small", "Ok", {0, -110, 0}, 2,
                                     Color::White(), 34);
  return screen;
}

}  // namespace

// Builds the whole room under one panel and fills the controller's fields on the way. Labels
// created with empty text are places for the controller's values. The panel is hidden as the last
// step, so the caller gets a finished room that must be activated to appear.
OnLineControllerScript* BuildWaitingRoom(GameObject* parent, SoundManager* sounds) {
  GameObject* panel = AddPanel(parent, "onLineControllerScript", kDepth);
  auto* room = panel->AddComponent<OnLineControllerScript>();
  room->_SoundManager = sounds;
  // A screen of its own over the board, which takes no taps while it shows.
  AddSizedSprite(panel, "Background", "bg_main", {}, 0, {kCanvasWidth, kCanvasHeight})
      ->gameObject()
      ->AddComponent<BoxCollider>()
      ->size = {kCanvasWidth, kCanvasHeight};
  AddSprite(panel, "Globe", "icon_globe", {0, 520, 0}, 2, 1.2f);
  room->lbl_ModeType = AddText(panel, "lbl_ModeType", "", {0, 450, 0}, 30, {640, 50});
  room->lbl_PlayerName = AddText(panel, "lbl_PlayerName", "", {0, 400, 0}, 28);
  room->m_BackButton = AddButton(panel, "m_BackButton", "btn_back", {-290, 560, 0}, 3, 0.8f);

  // The scale of 0.7 changes the plate's size, not its transform, so the label beneath it keeps
  // its full font size. Hiding the plate's object hides the number too.
  GameObject* timer =
      AddSprite(panel, "m_TimerBg", "timer_plate", {270, 560, 0}, 3, 0.7f)->gameObject();
  room->m_TimerBg = timer;
  room->lbl_Timer = AddLabel(timer, "lbl_Timer", "", {0, 2, 0}, 4, 40, kCream, {100, 60}, true);

  // This text lies where the versus group is drawn, so the two overlap if shown together.
  room->lbl_Connecting = AddText(panel, "lbl_Connecting", "Connecting...", {0, kBadgeRow, 0}, 40);

  // An empty group at the panel's origin: switching it off hides both badge places, the emblem and
  // the search ring at once, and child positions read as panel positions.
  GameObject* vs = Place(panel, "m_Vs_Bg");
  room->m_Vs_Bg = vs;
  // Empty mounts left and right of the emblem; this builder puts nothing under them.
  room->Me_Parent = Place(vs, "Me_Parent", {-170, kBadgeRow, 0});
  room->Opp_Parent = Place(vs, "Opp_Parent", {170, kBadgeRow, 0});
  AddSprite(vs, "vs", "vs_emblem", {0, kBadgeRow, 0}, 3, 0.8f);
  // Same spot as Opp_Parent but a separate object, so the search ring can be hidden while the
  // opponent's place stays.
  GameObject* search = Place(vs, "m_SearchBg", {170, kBadgeRow, 0});
  room->m_SearchBg = search;
  UISprite* ring = AddSprite(search, "ring", "search_ring", {0, 20, 0}, 3);
  auto* pulse = ring->gameObject()->AddComponent<TweenScale>();
  pulse->from = {0.85f, 0.85f, 1};
  pulse->to = {1.05f, 1.05f, 1};
  pulse->duration = 0.8f;
  // PingPong runs the scale from 0.85 to 1.05 and back again, so the pulse has no jump where it
  // repeats.
  pulse->style = UITweener::Style::PingPong;
  pulse->method = Ease::EaseInOut;
  room->lbl_Waiting = AddText(search, "lbl_Waiting", "", {0, -120, 0}, 30, {240, 44});

  BuildLayoutButtons(panel, *room);
  // This notice and the Go button are centred on the same spot, and the share screen reaches into
  // the same band around y -300. They are alternatives and would overlap if shown together.
  room->lbl_WaitingForHost =
      AddText(panel, "lbl_WaitingForHost", "Waiting for the host to start", {0, -340, 0}, 32);
  UIButton* go = AddCaptionButton(panel, "m_GoButton", "btn_green", "Go!", {0, -340, 0}, 3,
                                  Color::White(), 44);
  room->m_GoButton = go;
  room->m_ShareScreen = BuildShareScreen(panel, *room);
  room->m_InviteFriendButton = AddCaptionButton(panel, "m_InviteFriendButton", "btn_plum",
                                                "Invite a friend", {0, -470, 0}, 3, kCream, 36);
  // Hidden from the start, unlike the Go button and the host notice, which are left active for the
  // controller to sort out.
  room->m_InviteFriendButton->gameObject()->SetActive(false);

  room->lbl_Status = AddLabel(panel, "lbl_Status", "", {0, -560, 0}, 3, 22, kCream, {600, 30});
  room->lbl_Ping = AddLabel(panel, "lbl_Ping", "", {0, -590, 0}, 3, 22, kCream, {600, 30});
  room->lbl_PlayerInRoon =
      AddLabel(panel, "lbl_PlayerInRoon", "", {0, -620, 0}, 3, 22, kCream, {600, 30});

  room->m_TimeOutScreen = BuildTimeOutScreen(panel, *room);
  // Starts at layer 25, above the time-out screen at 20. The room only keeps the two screens it
  // gets back.
  const FriendScreens friends = BuildFriendScreens(panel, kDepth + 10);
  room->m_ShowFriendScreen = friends.showFriendScreen;
  room->m_AddFriendScreen = friends.addFriendScreen;
  panel->SetActive(false);
  return room;
}

}  // namespace tarn::scenes

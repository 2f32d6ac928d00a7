// The waiting room's set-up, its per-frame work, the service's notifications and the display of
// the players in the room.
#include "online/on_line_controller_script.h"

#include "board/in_game_manager_script.h"
#include "online/hero_script.h"
#include "online/share_links.h"
#include "platform/alerts.h"
#include "platform/device.h"
#include "profile/player_profile.h"
#include "profile/util.h"
#include "shell/bind_taps.h"
#include "shell/constants.h"
#include "shell/settings.h"
#include "shell/shown.h"
#include "social/chat_manager.h"

namespace tarn {
namespace {

void SetText(const Ref<UILabel>& label, std::string text) {
  if (label) label->text = std::move(text);
}

}  // namespace

void OnLineControllerScript::PlayTap() {
  if (_SoundManager) _SoundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
}

// Counts living objects, not entries: an entry can outlive its object until it is erased or
// HeroScript::Register takes it over.
int OnLineControllerScript::RegisteredPlayers() {
  int count = 0;
  for (const auto& [number, object] : Settings::dicNetPlayers)
    if (object) ++count;
  return count;
}

void OnLineControllerScript::OnEnable() {
  // HeroScript hands received room calls to Instance; the listener added next is removed again in
  // OnDisable.
  Instance = this;
  MultiplayerService().AddListener(this);
  // The limit of the wait, longer in friendly mode. Start copies it into fWaitingTime, so it has
  // to be set before Start runs.
  WAITING_TIME = Settings::isFriendlyMode ? 120 : 51;
  Show(lbl_Connecting, false);
  Show(m_GoButton, false);
  for (const Ref<UIButton>& b : {m_GameMode0, m_GameMode1, m_GameMode2}) Show(b, false);
  Show(m_Vs_Bg, false);
  Show(m_SearchBg, false);
  isSendGameStartRPC = false;
  for (const Ref<UILabel>& l : {lbl_Status, lbl_Ping, lbl_PlayerInRoon})
    Show(l, Settings::isForTestingMode);
  Show(m_BackButton, false);
  // The back button stays hidden for 8 seconds unless a player object registers sooner, since
  // UpdateNetPlayerUI shows it too.
  Invoke("ShowBackButton", 8, [this] { ShowBackButton(); });
  iIndex = 0;
  SetText(lbl_PlayerName, "Your name : " + PlayerProfile::PlayerName());
  SetText(lbl_Waiting, listWaitig.front());
  Show(m_TimerBg, false);
  Invoke("UpdateWaiting", 0.2f, [this] { UpdateWaiting(); });
  Multiplayer& service = MultiplayerService();
  // The lobby is joined by an explicit call in OnConnectedToServer instead.
  service.SetAutoJoinLobby(false);
  service.SetBackgroundTimeout(OnlineSettings::WaitingRoomKeepAlive);
}

void OnLineControllerScript::OnDisable() {
  MultiplayerService().RemoveListener(this);
  // Without this, a mark left from a pause would make the first frame after the next enable look
  // like a return from the background.
  returning_ = false;
}

void OnLineControllerScript::Start() {
  for (const Ref<UIButton>& b : {m_GameMode0, m_GameMode1, m_GameMode2}) Show(b, false);
  // In world mode the layout buttons get no handlers and stay hidden, as ShowMapSelectionOptions
  // returns early there.
  if (Settings::isFriendlyMode)
    BindTaps(this, {{m_GameMode0, &OnLineControllerScript::GameMode0OnTap},
                    {m_GameMode1, &OnLineControllerScript::GameMode1OnTap},
                    {m_GameMode2, &OnLineControllerScript::GameMode2OnTap}});
  // While this flag is set HeroScript raises no alert on a lost connection, so each new attempt
  // must start with it cleared.
  Settings::isDisconnet = false;
  fWaitingTime = static_cast<float>(WAITING_TIME);
  Show(lbl_Connecting, false);
  Show(m_GoButton, false);
  Show(m_Vs_Bg, false);
  Show(m_SearchBg, false);
  Show(lbl_WaitingForHost, false);
  BindTaps(this, {{m_OkButton, &OnLineControllerScript::BackButtonTap},
                  {m_BackButton, &OnLineControllerScript::BackButtonTap},
                  {m_GoButton, &OnLineControllerScript::GoButtonTap},
                  {m_ShareButton, &OnLineControllerScript::ShareButtonOnTap},
                  {m_InviteFriendButton, &OnLineControllerScript::InviteFriendButtonOnTap}});
  SetText(lbl_ModeType, Settings::isFriendlyMode
                            ? "This is friendly mode, play with your friend"
                            : "This is world mode, play with any random player");
  if (ChatManager* chat = ChatManager::Instance.get()) chat->GetFriendsStatus();
}

// Steps through the texts of listWaitig by scheduling itself again every half second. The
// remainder wraps the index: with three texts it runs 0, 1, 2, 0. The list must not be empty.
void OnLineControllerScript::UpdateWaiting() {
  CancelInvoke("UpdateWaiting");
  iIndex = (iIndex + 1) % static_cast<int>(listWaitig.size());
  SetText(lbl_Waiting, listWaitig[static_cast<size_t>(iIndex)]);
  Invoke("UpdateWaiting", 0.5f, [this] { UpdateWaiting(); });
}

void OnLineControllerScript::ShowBackButton() {
  CancelInvoke("ShowBackButton");
  Show(m_BackButton, true);
}

void OnLineControllerScript::Update() {
  Multiplayer& service = MultiplayerService();
  if (returning_) {
    // The first frame back: what the service heard in the background has arrived by now.
    returning_ = false;
    // The connection was lost in the background. Setting isDisconnet before leaving keeps
    // HeroScript from raising its alert, and the return skips the rest of the frame, so nothing
    // below works on a dead connection.
    if (!service.IsConnected()) {
      CancelInvoke("ShowBackButton");
      Settings::isDisconnet = true;
      BackToLobby();
      return;
    }
  }
  // Connects once: ConnectInUpdate is cleared before the call, so the frames spent waiting for the
  // connection do not start another one.
  if (ConnectInUpdate && AutoConnect && !service.IsConnected()) {
    ConnectInUpdate = false;
    service.Connect(sFVersion);
    Show(lbl_Connecting, true);
    Show(m_Vs_Bg, false);
  }
  const std::optional<RoomInfo> room = service.CurrentRoom();
  if (Settings::isForTestingMode) {
    SetText(lbl_Status, NetStateName(service.State()));
    SetText(lbl_Ping, std::to_string(service.Ping()) + " ms");
    const std::string online = std::to_string(service.PlayersOnline());
    SetText(lbl_PlayerInRoon, room ? online + " users are online , " +
                                         std::to_string(room->playerCount) + " users in same room"
                                   : online + " users are online");
  }
  // Alone in a room (made, or left behind by the host): this device is the host.
  if (service.InRoom() && room && room->playerCount == 1 && !isSetMasterClient) {
    // The flag keeps this block from running again on every frame spent alone.
    isSetMasterClient = true;
    isSendHideButtonRPC = false;
    service.SetHost(service.LocalActor());
    // World mode begins its countdown again from the full WAITING_TIME, 51, and shows it; a friend
    // room gets no timer here.
    if (!Settings::isFriendlyMode) {
      fWaitingTime = static_cast<float>(WAITING_TIME);
      UpdateTimer();
      Show(m_TimerBg, true);
      SetText(lbl_Timer, std::to_string(static_cast<int>(fWaitingTime)));
    }
  }
  // HeroScript::Register and OnPlayerLeft set this flag, so the display is rebuilt after a change
  // and not on every frame.
  if (Settings::isUpdateNetPlayerList) UpdateNetPlayerUI();
}

// Rebuilds the display from dicNetPlayers, counting the players anew in Settings::PlayerIndex. The
// flag is cleared before the walk, so a change marked during it is handled in a later frame.
// Entries without a living object or a HeroScript are passed over and not counted.
void OnLineControllerScript::UpdateNetPlayerUI() {
  Show(m_BackButton, true);
  Settings::isUpdateNetPlayerList = false;
  Settings::PlayerIndex = 0;
  for (const auto& [number, object] : Settings::dicNetPlayers) {
    auto* hero = object ? object->GetComponent<HeroScript>() : nullptr;
    if (!hero) continue;
    if (hero->isMine) {
      object->SetParent(Me_Parent.get());
      if (!my_HeroScript) my_HeroScript = hero;
    } else {
      object->SetParent(Opp_Parent.get());
      Show(m_SearchBg, false);
    }
    // Position and scale are relative to the parent, so they are reset after SetParent.
    object->transform.localPosition = {0, 0, 0};
    object->transform.localScale = {1, 1, 1};
    ++Settings::PlayerIndex;
  }
  const bool two = Settings::PlayerIndex >= 2;
  if (two) {
    Show(m_ShowFriendScreen, false);
    Show(m_InviteFriendButton, false);
    Show(m_AddFriendScreen, false);
  } else if (Settings::PlayerIndex == 1 && Settings::isFriendlyMode) {
    Show(m_InviteFriendButton, true);
  }
  // With two players and fWaitingTime at 1 or less neither branch runs, so the buttons stay as
  // they are once the wait is nearly over.
  if (two && fWaitingTime > 1) {
    const bool host = MultiplayerService().IsHost();
    Show(m_GoButton, host);
    ShowMapSelectionOptions(true);
    Show(lbl_WaitingForHost, !host);
    Show(m_ShareScreen, false);
  } else if (!two) {
    Show(m_GoButton, false);
    ShowMapSelectionOptions(false);
    Show(lbl_WaitingForHost, false);
  }
}

// Does nothing in world mode. In friendly mode both players see the layout buttons, but they are
// enabled on the host alone, whose choice counts for the room.
void OnLineControllerScript::ShowMapSelectionOptions(bool isShow) {
  if (!Settings::isFriendlyMode) return;
  const bool host = MultiplayerService().IsHost();
  for (const Ref<UIButton>& b : {m_GameMode0, m_GameMode1, m_GameMode2}) {
    Show(b, isShow);
    if (b) b->SetIsEnabled(isShow && host);
  }
  // The host begins with a drawn layout, marked and sent like a tapped one but without the tap
  // sound.
  if (isShow && host) SelectLayout(InGameManagerScript::LayoutOfDraw(Random::Range(1, 100)), false);
}

// Marks the layout, 0 to 2, and keeps it in PlayerProfile::iModeType. A device that is not the
// host stops there, so showing a layout on it sends nothing to the others.
void OnLineControllerScript::SelectLayout(int layout, bool tapped) {
  if (tapped) PlayTap();
  PlayerProfile::iModeType = layout;
  Show(m_SelectedImage_Mode0, layout == 0);
  Show(m_SelectedImage_Mode1, layout == 1);
  Show(m_SelectedImage_Mode2, layout == 2);
  if (!MultiplayerService().IsHost()) return;
  if (NetView* view = OwnView()) view->RPC("RPC_GameModeUpdate", NetTarget::Others, {layout});
}

// A null object means the call came from code and not from a tap, so no sound is played; the same
// holds for the two handlers below.
void OnLineControllerScript::GameMode0OnTap(GameObject* go) {
  SelectLayout(0, go != nullptr);
}
void OnLineControllerScript::GameMode1OnTap(GameObject* go) {
  SelectLayout(1, go != nullptr);
}
void OnLineControllerScript::GameMode2OnTap(GameObject* go) {
  SelectLayout(2, go != nullptr);
}

// Finds the network view through which this device sends its calls. UpdateNetPlayerUI fills
// my_HeroScript, so until it has run the map is searched. The result is null while the own player
// object does not exist, and callers must test for that.
NetView* OnLineControllerScript::OwnView() const {
  if (my_HeroScript && my_HeroScript->photonView) return my_HeroScript->photonView.get();
  for (const auto& [number, object] : Settings::dicNetPlayers) {
    auto* hero = object ? object->GetComponent<HeroScript>() : nullptr;
    if (hero && hero->isMine && hero->photonView) return hero->photonView.get();
  }
  return nullptr;
}

// ---- The service

void OnLineControllerScript::OnConnectedToServer() {
  // First link of a chain driven by notifications: connected, lobby joined, room joined. Each
  // handler starts the next step.
  MultiplayerService().JoinLobby();
}

void OnLineControllerScript::OnJoinedLobby() {
  Multiplayer& service = MultiplayerService();
  // Set before a room is entered, because HeroScript on the other device reads the name, id and
  // avatar as soon as this player's object is created there.
  service.SetLocalPlayerProperties({{"name", PlayerProfile::PlayerName()},
                                    {"id", PlayerProfile::PlayerUID()},
                                    {"avatarIndex", PlayerProfile::AvatarIndex()}});
  // World mode asks for a random room. Friendly mode joins the room whose id was typed in the
  // lobby, say "48213", or creates a new one when iRoomId is empty.
  if (!Settings::isFriendlyMode)
    service.JoinRandomRoom();
  else if (!Settings::iRoomId.empty())
    service.JoinRoom(Settings::iRoomId);
  else
    service.CreateRoom(RandomRoomName(), RoomOptions{false, true, 2});
}

void OnLineControllerScript::OnJoinRandomFailed(std::string_view, std::string_view) {
  // With no random room to join, this device makes one; once alone in it, Update makes this device
  // the host.
  MultiplayerService().CreateRoom(RandomRoomName(), RoomOptions{true, true, 2});
}

void OnLineControllerScript::OnCreateRoomFailed(std::string_view code, std::string_view) {
  Util::Log("OnCreateRoomFailed : " + std::string(code));
  ShowFailure("Alert", "Try again later!");
}

void OnLineControllerScript::OnJoinRoomFailed(std::string_view code, std::string_view) {
  Util::Log("OnJoinRoomFailed : " + std::string(code));
  ShowFailure("Error", "This game does not exist!");
}

void OnLineControllerScript::ShowFailure(std::string title, std::string message) {
  ShowAlert(std::move(title), std::move(message), {"Ok"}, [](const std::string& button) {
    if (button != "Ok") return;
    // Set before Disconnect, so the disconnect made here raises no second alert from HeroScript.
    // The answer uses no member of this object and therefore does not need the waiting room to
    // exist still.
    Settings::isDisconnet = true;
    Multiplayer& service = MultiplayerService();
    if (service.InRoom()) service.LeaveRoom();
    if (service.IsConnected()) service.Disconnect();
    LoadScene(Constants::OnLineModeScene);
  });
}

void OnLineControllerScript::OnJoinedRoom() {
  Multiplayer& service = MultiplayerService();
  // Creating the object runs HeroScript::OnNetInstantiate, which registers it and sets
  // isUpdateNetPlayerList; Update then puts it in its place.
  if (GameObject* own = NetInstantiate(OnlineSettings::PlayerTemplate, gameObject()))
    own->transform.localScale = {1, 1, 1};
  Show(lbl_Connecting, false);
  Show(m_Vs_Bg, true);
  Show(m_SearchBg, true);
  if (Settings::isFriendlyMode) Show(m_InviteFriendButton, true);
  const std::string name = service.CurrentRoom() ? service.CurrentRoom()->name : std::string();
  // Invitations from the friends screen carry this room's name.
  if (m_ShowFriendScreen) m_ShowFriendScreen->NetRoomId = name;
  // The host of a friend room shows the game id the friend types, with the share button.
  if (Settings::isFriendlyMode && service.IsHost()) {
    SetText(lbl_GameId, name);
    Show(m_ShareScreen, true);
  }
}

// The key is the actor number HeroScript::Register used. After the erase the rebuilt display
// counts one player fewer, and with fewer than two the go button and the layouts are hidden.
void OnLineControllerScript::OnPlayerLeft(const NetPlayer& player) {
  Settings::dicNetPlayers.erase(player.actorNumber);
  Settings::isUpdateNetPlayerList = true;
}

void OnLineControllerScript::OnApplicationPause(bool paused) {
  // Pausing clears the mark and resuming sets it; Update acts on it in its next frame.
  returning_ = !paused;
}

// ---- Taps

void OnLineControllerScript::BackToLobby() {
  // Both callers set isDisconnet first; otherwise the disconnect below could bring up HeroScript's
  // alert.
  Multiplayer& service = MultiplayerService();
  if (service.InRoom()) service.LeaveRoom();
  if (service.IsConnected()) service.Disconnect();
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::OnLineModeScene)));
}

void OnLineControllerScript::BackButtonTap(GameObject*) {
  PlayTap();
  CancelInvoke("ShowBackButton");
  // A disconnect the player asked for raises no alert.
  Settings::isDisconnet = true;
  BackToLobby();
}

void OnLineControllerScript::ShareButtonOnTap(GameObject*) {
  PlayTap();
  // The shared id is the label's text, which OnJoinedRoom fills on the host of a friend room;
  // without the label the link is made with an empty id.
  CurrentDevice().OpenURL(
      ShareLinks::GameId(PlayerProfile::PlayerName(), lbl_GameId ? lbl_GameId->text : ""));
}

void OnLineControllerScript::InviteFriendButtonOnTap(GameObject*) {
  PlayTap();
  // Without a friends screen the tap only plays its sound.
  if (!m_ShowFriendScreen) return;
  m_ShowFriendScreen->UpdateHeaderTextForInvite();
  Show(m_ShowFriendScreen, true);
}

}  // namespace tarn

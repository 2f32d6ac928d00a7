/*
 * Runs the online lobby: clears what an earlier game left, gets a valid name, watches the chat
 * connection and sends the player into a game. Start resets the shared Settings, leaves any room
 * and then shows either the profile or the name entry. The ways into a game differ in what they
 * put into Settings::isFriendlyMode and Settings::iRoomId before the match scene loads, since the
 * waiting room picks a random, new or named room from these two. A coroutine polls the chat once a
 * second and keeps isFriendModeActived, which gates the new friend game.
 */
#include "online/live_mode_selected_script.h"

#include "identity/identity.h"
#include "online/share_links.h"
#include "platform/alerts.h"
#include "platform/device.h"
#include "platform/multiplayer.h"
#include "profile/player_profile.h"
#include "shell/bind_taps.h"
#include "shell/constants.h"
#include "shell/cv_admob_ad.h"
#include "shell/settings.h"
#include "shell/shown.h"
#include "social/chat_manager.h"

namespace tarn {
namespace {

// Names are kept in lower case (letters of the ASCII range; others as typed).
std::string Lowered(std::string text) {
  // Working byte by byte suits UTF-8, as no byte of a multi-byte letter falls between A and Z;
  // "Bob7" becomes "bob7".
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// What is wrong with a typed name, or nothing.
const char* NameProblem(const std::string& name) {
  const identity::NameFault fault = identity::CheckName(name);
  return fault == identity::NameFault::None ? nullptr : identity::Message(fault).data();
}

// False also when no chat manager exists, so callers need no null test of their own.
bool ChatConnected() {
  ChatManager* chat = ChatManager::Instance.get();
  return chat && chat->IsConnected();
}

}  // namespace

void LiveModeSelectedScript::PlayTap() {
  if (_SoundManager) _SoundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
}

void LiveModeSelectedScript::Start() {
  if (m_PlayFriendButtonBg) TweenColor::Begin(m_PlayFriendButtonBg.get(), 0, kUnavailable);
  isFriendModeActived = false;

  Settings::isOnLineMode = true;
  // The index and the map are shared with the waiting room, which counts its players in them, so
  // nothing of an earlier match may remain.
  Settings::PlayerIndex = 0;
  Settings::isUpdateNetPlayerList = false;
  Settings::dicNetPlayers.clear();

  // Every return to the lobby starts clean.
  Multiplayer& service = MultiplayerService();
  if (service.InRoom()) service.LeaveRoom();
  if (service.IsConnected()) service.Disconnect();

  BindTaps(this, {{m_BackButton, &LiveModeSelectedScript::BackButtonTap},
                  {m_PlayNowButton, &LiveModeSelectedScript::PlayNowButtonTap},
                  {m_NewGameButton, &LiveModeSelectedScript::NewGameButtonTap},
                  {m_JoinFriendGameButton, &LiveModeSelectedScript::JoinFriendGameButtonTap},
                  {m_JoinGameButton, &LiveModeSelectedScript::JoinGameButtonTap},
                  {m_CancelGameButton, &LiveModeSelectedScript::CancelGameButtonTap},
                  {m_OkButton, &LiveModeSelectedScript::OkButtonTap},
                  {m_EditNameButton, &LiveModeSelectedScript::EditNameButtonOnTap},
                  {m_ShareIDButton, &LiveModeSelectedScript::ShareIDButtonOnTap}});
  if (InputName) InputName->onSubmit.emplace_back(this, &LiveModeSelectedScript::OnSubmit);

  PlayerProfile::RepairId();
  const std::string renameRequest = PlayerProfile::RenameRequest();
  // Both other cases, no profile yet and a profile that needs a new name, open the same name
  // screen; OkButtonTap tells them apart by isProfileInit.
  if (PlayerProfile::isProfileInit() && renameRequest.empty()) {
    ShowProfile();
    Invoke("ChatConnect", 0.5f, [this] { ChatConnect(); });
  } else {
    // A name kept from before the rule is entered again here, as on first use.
    Show(m_EnterNameScreen, true);
    if (m_PlayerInput) {
      m_PlayerInput->SetValue("");
      m_PlayerInput->defaultText = "Enter your name";
      m_PlayerInput->SetSelected(true);
    }
    if (!renameRequest.empty()) ShowAlert("Alert", renameRequest, {"Ok"});
  }
  StartCoroutine(UpdateMyChatStatus());
  CV_AdMobAd::Instance().HideBannerBottom();
}

void LiveModeSelectedScript::ShowProfile() {
  if (lbl_PlayerName) lbl_PlayerName->text = "Hi! " + PlayerProfile::PlayerName();
  if (lbl_PlayerID) lbl_PlayerID->text = "ID : " + PlayerProfile::PlayerUID();
}

// Has no end of its own. The wait comes first, so the grey set in Start stands for the first
// second; after that a gained or lost connection shows within about a second.
Routine LiveModeSelectedScript::UpdateMyChatStatus() {
  for (;;) {
    co_await WaitForSeconds{1};
    if (ChatConnected()) {
      ShowProfile();  // the chat may have given the id other digits
      if (m_MyChatStatus) m_MyChatStatus->color = {0, 1, 0, 1};
      if (m_PlayFriendButtonBg)
        TweenColor::Begin(m_PlayFriendButtonBg.get(), 0.5f, Color::White())->method = Ease::EaseOut;
      isFriendModeActived = true;
    } else {
      if (m_MyChatStatus) m_MyChatStatus->color = {0.5f, 0.5f, 0.5f, 1};
      if (m_PlayFriendButtonBg) TweenColor::Begin(m_PlayFriendButtonBg.get(), 0, kUnavailable);
      isFriendModeActived = false;
    }
  }
}

// Drops a call still pending under this name, then connects only if a profile exists, as its id is
// the chat user id, and only if the chat is not connected already.
void LiveModeSelectedScript::ChatConnect() {
  CancelInvoke("ChatConnect");
  ChatManager* chat = ChatManager::Instance.get();
  if (PlayerProfile::isProfileInit() && chat && !chat->IsConnected()) chat->Connect();
}

// Serves first use and a requested rename alike. A missing input counts as an empty name, which is
// below the three-character minimum and so refused; a refusal leaves the screen open for another
// try.
void LiveModeSelectedScript::OkButtonTap(GameObject*) {
  PlayTap();
  const std::string name = m_PlayerInput ? m_PlayerInput->value : "";
  if (const char* problem = NameProblem(name)) {
    ShowAlert("Alert", problem, {"Ok"});
    return;
  }
  if (PlayerProfile::isProfileInit())
    PlayerProfile::Rename(Lowered(name));
  else
    PlayerProfile::CreateProfile(Lowered(name));
  Show(m_EnterNameScreen, false);
  ShowProfile();
  Invoke("ChatConnect", 0.5f, [this] { ChatConnect(); });
}

// Swaps the name label for an input that holds the current name; OnSubmit swaps them back.
void LiveModeSelectedScript::EditNameButtonOnTap(GameObject*) {
  PlayTap();
  Show(lbl_PlayerName, false);
  Show(InputName, true);
  if (!InputName) return;
  InputName->SetValue(PlayerProfile::PlayerName());
  if (lbl_InputName) lbl_InputName->text = PlayerProfile::PlayerName();
  InputName->SetSelected(true);
}

void LiveModeSelectedScript::OnSubmit() {
  const std::string name = InputName ? InputName->value : "";
  const char* problem = NameProblem(name);
  if (!problem && name == PlayerProfile::PlayerName()) problem = "Cannot use previously used name!";
  if (problem) {
    ShowAlert("", problem, {"OK"});
  } else {
    PlayerProfile::Rename(Lowered(name));
    if (lbl_PlayerName) lbl_PlayerName->text = "Hi! " + PlayerProfile::PlayerName();
  }
  // Editing ends here whether the name was taken or refused; after a refusal the label comes back
  // with the old name.
  Show(InputName, false);
  Show(lbl_PlayerName, true);
}

bool LiveModeSelectedScript::CheckInternet() {
  if (CurrentDevice().IsNetworkReachable()) return true;
  ShowAlert("", "Please check the internet connection and try again.", {"Ok"});
  return false;
}

// Callers set isFriendlyMode and iRoomId first, because the waiting room reads them to choose its
// room.
void LiveModeSelectedScript::OpenMatch() {
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::LudoInGame)));
}

void LiveModeSelectedScript::PlayNowButtonTap(GameObject*) {
  if (!CheckInternet()) return;
  // World mode: the waiting room tries a random room and makes one itself when that fails.
  Settings::isFriendlyMode = false;
  Settings::iRoomId.clear();
  PlayTap();
  OpenMatch();
}

void LiveModeSelectedScript::NewGameButtonTap(GameObject*) {
  if (!isFriendModeActived) {
    ShowAlert("", "Friend server does not connected. Try after sometime.", {"Ok"});
    return;
  }
  if (!CheckInternet()) return;
  // In friendly mode an empty id tells the waiting room to create a room, so an id left from an
  // earlier join would lead into that room instead.
  Settings::iRoomId.clear();
  Settings::isFriendlyMode = true;
  PlayTap();
  OpenMatch();
}

void LiveModeSelectedScript::JoinFriendGameButtonTap(GameObject*) {
  if (!CheckInternet()) return;
  Show(m_EnterGameNumberScreen, true);
  if (InputGameId) {
    InputGameId->SetValue("");  // the hint shows what to type; typing must not add to a value
    InputGameId->defaultText = "11111";
    InputGameId->SetSelected(true);
  }
  PlayTap();
}

void LiveModeSelectedScript::JoinGameButtonTap(GameObject*) {
  PlayTap();
  const std::string id = InputGameId ? InputGameId->value : "";
  // Five zeros are refused here like an empty field; the length test below would let them through.
  if (id.empty() || id == "00000") {
    ShowAlert("", "Please enter a game id!", {"OK"});
    return;
  }
  // Only the length is tested here; the waiting room finds out whether the room exists.
  if (identity::Length(id) != 5) {
    ShowAlert("", "Game id must be 5 digits!", {"OK"});
    return;
  }
  Settings::iRoomId = id;
  Settings::isFriendlyMode = true;
  // With both buttons hidden, neither join nor cancel can be tapped while the scene changes.
  Show(m_JoinGameButton, false);
  Show(m_CancelGameButton, false);
  LoadScene(Constants::LudoInGame);
}

void LiveModeSelectedScript::CancelGameButtonTap(GameObject*) {
  PlayTap();
  Show(m_EnterGameNumberScreen, false);
}

void LiveModeSelectedScript::BackButtonTap(GameObject*) {
  PlayTap();
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::MainMenu)));
}

void LiveModeSelectedScript::ShareIDButtonOnTap(GameObject*) {
  PlayTap();
  CurrentDevice().OpenURL(
      ShareLinks::PlayerId(PlayerProfile::PlayerName(), PlayerProfile::PlayerUID()));
}

void LiveModeSelectedScript::Update() {
  // The back key acts on the screen that is open. On the name screen it submits the name as OK
  // does, so it gives no way past an invalid one. The handlers ignore their argument, hence the
  // null.
  if (!Input::GetBackKeyDown()) return;
  if (Showing(m_EnterNameScreen))
    OkButtonTap(nullptr);
  else if (Showing(m_EnterGameNumberScreen))
    CancelGameButtonTap(nullptr);
  else
    BackButtonTap(nullptr);
}

void LiveModeSelectedScript::OnApplicationPause(bool paused) {
  if (paused || !ChatConnected() || !PlayerProfile::isProfileInit()) return;
  ShowProfile();
  Invoke("ChatConnect", 0.5f, [this] { ChatConnect(); });
}

}  // namespace tarn

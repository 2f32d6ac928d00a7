#include "social/chat_manager.h"

#include <algorithm>
#include <cstdio>

#include "platform/multiplayer.h"
#include "profile/player_profile.h"
#include "profile/shown_text.h"
#include "profile/util.h"
#include "shell/bind_taps.h"
#include "shell/constants.h"
#include "shell/settings.h"

namespace tarn {
namespace {

constexpr Color kOnlineGreen{0, 1, 0, 1};
constexpr float kSlideSeconds = 0.5f;
constexpr float kOnlinePopupHoldSeconds = 2;
// Each online popup takes 2.5 s and the next waits 3 s more than it, so they never meet.
constexpr float kOnlinePopupSeconds = 3;
// Popups waiting their turn at most: a flood of updates is a few seconds of popups, not hours.
// Once a few wait, a friend already among them is not queued again.
constexpr size_t kMaxWaitingPopups = 4;
constexpr size_t kCoalesceFrom = 3;
constexpr float kInviteHoldSeconds = 4;
constexpr float kInviteGoneSeconds = 0.25f;
constexpr float kReadyAfterAcceptSeconds = 7;

constexpr Vector3 kOnlinePopupAway{0, 140, 0};
constexpr Vector3 kInviteFrom{-900, 0, 0};
constexpr Vector3 kInviteTo{900, 0, 0};

void SetActive(const Ref<GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}
template <class T>
void SetActive(const Ref<T>& component, bool active) {
  if (component) component->gameObject()->SetActive(active);
}

}  // namespace

void ChatManager::Awake() {
  DontDestroyOnLoad(gameObject());
}

void ChatManager::Start() {
  Instance = this;
  ChatConnection::Current = this;
  BindTaps(this, {{m_Cancel, &ChatManager::InviteCancelButtonOnTap},
                  {m_Conform, &ChatManager::InviteConformdButtonOnTap}});
}

void ChatManager::OnDestroy() {
  Disconnect();
}

void ChatManager::Connect() {
  PlayerProfile::RepairId();
  UserName = PlayerProfile::PlayerUID();
  if (!chatClient) chatClient = CreateChatClient(*this);
  chatClient->SetRegion(Region);
  chatClient->Connect(ChatAppId, sChatAppVersion, UserName);
}

void ChatManager::Disconnect() {
  if (chatClient) chatClient->Disconnect();
}

bool ChatManager::IsConnected() const {
  return chatClient && chatClient->State() == ChatState::ConnectedToFrontEnd;
}

void ChatManager::GetFriendsStatus(StatusListener callBack) {
  _CallBack = std::move(callBack);
  const std::vector<std::string>& friends = PlayerProfile::FriendsList();
  if (chatClient && !friends.empty()) chatClient->AddFriends(friends);
}

void ChatManager::SendChatMessage(const std::string& sTargetId, const std::string& inputLine) {
  if (chatClient) chatClient->SendPrivateMessage(sTargetId, inputLine);
}

bool ChatManager::IsRoomName(std::string_view text) {
  if (text.size() != 5) return false;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return number >= 10000 && number <= 99998;
}

// --- Service events ---------------------------------------------------------------------------

// Errors and warnings go to the error stream; the rest to the debug log.
void ChatManager::OnDebugMessage(int level, std::string_view message) {
  if (level != 1 && level != 2) return Util::Log(message);
  std::fprintf(stderr, "%s: %.*s\n", level == 1 ? "error" : "warning",
               static_cast<int>(message.size()), message.data());
}

void ChatManager::OnConnected() {
  // The client renumbers an id another device holds; the player's id follows it.
  if (chatClient->UserId() != PlayerProfile::PlayerUID()) {
    UserName = chatClient->UserId();
    PlayerProfile::PlayerUID(UserName);
  }
  if (!ChannelsToJoinOnConnect.empty()) chatClient->Subscribe(ChannelsToJoinOnConnect);
  const std::vector<std::string>& friends = PlayerProfile::FriendsList();
  if (!friends.empty()) chatClient->AddFriends(friends);
  chatClient->SetOnlineStatus(ChatUserStatus::Online);
}

void ChatManager::OnSubscribed(const std::vector<std::string>& channels) {
  for (const std::string& channel : channels) chatClient->Publish(channel, HelloText);
}

void ChatManager::OnStatusUpdate(std::string_view user, int status, bool gotMessage,
                                 const Json& message) {
  const std::string id(user);
  // The service goes on relaying whoever this connection once followed, a friend deleted since.
  if (!PlayerProfile::IsFriend(id)) return Util::Log("status of " + ShownText(id) + " ignored");
  if (_CallBack) {
    _CallBack(id, status, gotMessage, message);
  } else if (QueuePopup(id)) {
    // The routine has read fDelay before it grows: each popup waits for the ones before it.
    StartCoroutine(ShowOnlinePlayer(id));
    fDelay += kOnlinePopupSeconds;
  }
  PlayerProfile::dicLastFriendsStatus.clear();
  PlayerProfile::dicLastFriendsStatus[id] = status;
}

void ChatManager::OnPrivateMessage(std::string_view sender, const Json& message,
                                   std::string_view /*channelName*/) {
  // The service stamps the sender, and sends each sender a copy of what it sent.
  if (chatClient && sender == chatClient->UserId()) return;
  if (!isReadyToShowInviteScreen) return;
  if (Settings::dicNetPlayers.size() == 2) return;
  // Only a room name is an invite; anything else could not be joined.
  if (!message.is_string() || !IsRoomName(message.get_ref<const std::string&>())) return;
  isReadyToShowInviteScreen = false;
  invitePopup_ = StartCoroutine(ShowInvitePlayer(std::string(sender), message.get<std::string>()));
}

// --- Popups -----------------------------------------------------------------------------------

// A friend already waiting keeps their place: the popup shows every status alike.
bool ChatManager::QueuePopup(const std::string& id) {
  if (popupsWaiting_.size() >= kMaxWaitingPopups) return false;
  if (popupsWaiting_.size() >= kCoalesceFrom &&
      std::find(popupsWaiting_.begin(), popupsWaiting_.end(), id) != popupsWaiting_.end())
    return false;
  popupsWaiting_.push_back(id);
  return true;
}

Routine ChatManager::ShowOnlinePlayer(std::string id) {
  co_await WaitForSeconds{fDelay};
  std::erase(popupsWaiting_, id);
  if (lbl_Status_PlayerName) lbl_Status_PlayerName->text = ShownText(Util::getPlayerName(id));
  if (lbl_Status_PlayerId) lbl_Status_PlayerId->text = ShownText(id);
  if (spr_Status_PlayerStatus) spr_Status_PlayerStatus->color = kOnlineGreen;
  if (GameObject* popup = m_PlayerOnlinePopup.get()) {
    popup->transform.localPosition = kOnlinePopupAway;
    TweenPosition::Begin(popup, kSlideSeconds, {0, 0, 0});
  }
  co_await WaitForSeconds{kOnlinePopupHoldSeconds};
  if (GameObject* popup = m_PlayerOnlinePopup.get())
    TweenPosition::Begin(popup, kSlideSeconds, kOnlinePopupAway);
  co_await WaitForSeconds{kSlideSeconds};
  fDelay -= kOnlinePopupSeconds;
}

Routine ChatManager::ShowInvitePlayer(std::string sSendername, std::string sRoomId) {
  SetActive(m_OverLay_GameInvitePopup, true);
  SetActive(m_InvitePlayerPopup, true);
  SetActive(m_Conform, true);
  SetActive(m_Cancel, true);
  if (lbl_Invite_PlayerName)
    lbl_Invite_PlayerName->text = "Invitees Name : " + ShownText(sSendername);
  if (lbl_Invite_RoomId) lbl_Invite_RoomId->text = "Room ID : " + sRoomId;
  Settings::iRoomId = sRoomId;
  if (GameObject* popup = m_InvitePlayerPopup.get()) {
    popup->transform.localPosition = kInviteFrom;
    TweenPosition::Begin(popup, kSlideSeconds, {0, 0, 0});
  }
  co_await WaitForSeconds{kInviteHoldSeconds};
  if (GameObject* popup = m_InvitePlayerPopup.get())
    TweenPosition::Begin(popup, kSlideSeconds, kInviteTo);
  co_await WaitForSeconds{kSlideSeconds + kInviteGoneSeconds};
  SetActive(m_OverLay_GameInvitePopup, false);
  SetActive(m_InvitePlayerPopup, false);
  isReadyToShowInviteScreen = true;
}

void ChatManager::HideInvitePopup() {
  SetActive(m_InvitePlayerPopup, false);
  SetActive(m_OverLay_GameInvitePopup, false);
}

void ChatManager::InviteCancelButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  // The popup's routine goes on and opens the gate at its end.
  HideInvitePopup();
}

void ChatManager::InviteConformdButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  Settings::isOnLineMode = true;
  Settings::PlayerIndex = 0;
  Settings::isUpdateNetPlayerList = false;
  Settings::dicNetPlayers.clear();
  Settings::isFriendlyMode = true;
  SetActive(m_Conform, false);
  SetActive(m_Cancel, false);
  HideInvitePopup();
  // The gate stays shut until the re-arm below, not until the popup's time would have run out.
  StopCoroutine(invitePopup_);
  Settings::isDisconnet = true;
  Multiplayer& multiplayer = MultiplayerService();
  if (multiplayer.InRoom()) multiplayer.LeaveRoom();
  if (multiplayer.IsConnected()) multiplayer.Disconnect();
  Invoke("EnableReadyToShowInviteScreen", kReadyAfterAcceptSeconds,
         [this] { EnableReadyToShowInviteScreen(); });
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::LudoInGame)));
}

void ChatManager::EnableReadyToShowInviteScreen() {
  CancelInvoke("EnableReadyToShowInviteScreen");
  isReadyToShowInviteScreen = true;
}

}  // namespace tarn

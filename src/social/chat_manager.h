// The long-lived chat and presence component on "ChatManager_p10": the connection under the
// player id, the friends' statuses (to a listener, or else as short popups, a few waiting at
// most), and invites by private message (an invite popup whose acceptance starts a friend match
// in that room).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chat.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/ui.h"
#include "shell/chat_connection.h"
#include "shell/sound_manager.h"

namespace tarn {

class ChatManager : public ChatConnection, public ChatListener {
 public:
  // The status listener: user id, status, gotMessage, message.
  using StatusListener = Callback<const std::string&, int, bool, const Json&>;

  // The chat application id the service is configured with, supplied with the build.
  static constexpr std::string_view ChatAppId = "tarn";
  static constexpr std::string_view Region = "ASIA";
  static constexpr std::string_view HelloText = "says 'hi'.";

  // Set when the manager starts; test it before use.
  static inline Ref<ChatManager> Instance;

  // None until the first Connect, then kept and reused. Its State() is
  // ChatState::ConnectedToFrontEnd (7) while connected.
  std::unique_ptr<ChatClient> chatClient;
  std::string UserName = "test";
  std::string sChatAppVersion = "1.1";
  std::vector<std::string> ChannelsToJoinOnConnect = {"Tarn"};
  StatusListener _CallBack;
  // How long the next online popup waits for the ones before it.
  float fDelay = 0;
  // False while an invite popup shows, and for 7 s after an invite is accepted.
  bool isReadyToShowInviteScreen = true;

  Ref<GameObject> m_PlayerOnlinePopup;
  Ref<UILabel> lbl_Status_PlayerName;
  Ref<UILabel> lbl_Status_PlayerId;
  Ref<UISprite> spr_Status_PlayerStatus;
  Ref<GameObject> m_InvitePlayerPopup;
  Ref<GameObject> m_OverLay_GameInvitePopup;
  Ref<UIButton> m_Conform;
  Ref<UIButton> m_Cancel;
  Ref<UILabel> lbl_Invite_PlayerName;
  Ref<UILabel> lbl_Invite_RoomId;
  Ref<SoundManager> soundManager;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The lobby connects; the main menu and every match start disconnect.
  void Connect();
  void Disconnect() override;
  // Registers the listener (none allowed; it replaces the one before) and asks the service for
  // the friends' statuses.
  void GetFriendsStatus(StatusListener callBack = {});
  // A private message: an invite carries the room's name.
  void SendChatMessage(const std::string& sTargetId, const std::string& inputLine);
  // The client exists and is connected to the chat front end.
  bool IsConnected() const;
  void PostHelpToCurrentChannel() {}

  void InviteCancelButtonOnTap(GameObject* go);
  void InviteConformdButtonOnTap(GameObject* go);
  void EnableReadyToShowInviteScreen();

  // The text of an invite: a room name of five digits, 10000 to 99998.
  static bool IsRoomName(std::string_view text);

  // Chat service events.
  void OnDebugMessage(int level, std::string_view message) override;
  void OnConnected() override;
  void OnSubscribed(const std::vector<std::string>& channels) override;
  void OnPrivateMessage(std::string_view sender, const Json& message,
                        std::string_view channelName) override;
  void OnStatusUpdate(std::string_view user, int status, bool gotMessage,
                      const Json& message) override;

 private:
  // False when the queue is full, or holds a few and the friend among them.
  bool QueuePopup(const std::string& id);
  Routine ShowOnlinePlayer(std::string id);
  Routine ShowInvitePlayer(std::string sSendername, std::string sRoomId);
  void HideInvitePopup();

  RoutineId invitePopup_;
  std::vector<std::string> popupsWaiting_;  // started and not yet shown, in order
};

}  // namespace tarn

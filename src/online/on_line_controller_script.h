// The waiting room of an online match, a panel of the match scene: it connects to the multiplayer
// service, puts the player into a room of two, shows both players, lets the host of a friend room
// choose the layout and start, counts down the wait of a world room, and gives the seat to the
// computer when nobody comes. The accepted start message hands over to the match controller.
#pragma once

#include <string>
#include <vector>

#include "board/waiting_room.h"
#include "online/online_settings.h"
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"
#include "social/add_friend_screen.h"
#include "social/show_friend_screen.h"

namespace tarn {

class HeroScript;

class OnLineControllerScript : public WaitingRoom, public MultiplayerListener {
 public:
  // The panel of the running match scene, for the calls that arrive on the players' objects.
  static inline Ref<OnLineControllerScript> Instance;

  std::string sFVersion{OnlineSettings::AppVersion};
  bool ConnectInUpdate = true;
  bool AutoConnect = true;
  int WAITING_TIME = 91;
  float fWaitingTime = 91;
  float fTimerDecBy = 0.2f;
  bool isSetMasterClient = false;
  bool isSendHideButtonRPC = false;
  bool isSendGameStartRPC = false;
  bool isBotInit = true;
  std::vector<std::string> listWaitig = {"Waiting",    "Waiting.",    "Waiting..",
                                         "Waiting...", "Waiting....", "Waiting....."};
  int iIndex = 0;
  Ref<HeroScript> my_HeroScript;
  Ref<SoundManager> _SoundManager;

  // m_BackButton, m_OkButton (of the time-out screen) and m_GoButton: WaitingRoom.
  Ref<UIButton> m_ShareButton, m_InviteFriendButton;
  Ref<UIButton> m_GameMode0, m_GameMode1, m_GameMode2;
  Ref<GameObject> m_SelectedImage_Mode0, m_SelectedImage_Mode1, m_SelectedImage_Mode2;
  Ref<ShowFriendScreen> m_ShowFriendScreen;
  Ref<AddFriendScreen> m_AddFriendScreen;
  Ref<GameObject> m_ShareScreen, m_TimeOutScreen;
  Ref<GameObject> m_SearchBg, m_Vs_Bg, m_TimerBg;
  Ref<UILabel> lbl_ModeType, lbl_GameId, lbl_WaitingForHost, lbl_Connecting, lbl_Waiting, lbl_Timer,
      lbl_PlayerName;
  Ref<UILabel> lbl_Status, lbl_Ping, lbl_PlayerInRoon;
  // "Me_Parent" and "Opp_Parent": where the two players' badges go.
  Ref<GameObject> Me_Parent, Opp_Parent;

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

  // Taps.
  void GoButtonTap(GameObject* go) override;
  void BackButtonTap(GameObject* go) override;
  void ShareButtonOnTap(GameObject* go);
  void InviteFriendButtonOnTap(GameObject* go);
  void GameMode0OnTap(GameObject* go);
  void GameMode1OnTap(GameObject* go);
  void GameMode2OnTap(GameObject* go);

  // Delayed calls and the steps they run.
  void UpdateWaiting();
  void UpdateTimer();
  void ShowBackButton();
  void ForceToPlayWithBot();
  void AddBotAI();
  void ShowMapSelectionOptions(bool isShow);
  void UpdateNetPlayerUI();

  // Received calls (they arrive on the sender's player object).
  void ReceiveRoomCall(const NetCall& call);
  void RPC_GameModeUpdate(int iMode);
  void HideButtonRPC();
  void TimeOverAndStartGameRPC(const std::string& whoCanStartGame, int iMode);

  void BindNetPlayers(Kelv_PlayerScript& you, Kelv_PlayerScript& opp) override;

  // Service notifications.
  void OnConnectedToServer() override;
  void OnJoinedLobby() override;
  void OnJoinedRoom() override;
  void OnCreateRoomFailed(std::string_view code, std::string_view message) override;
  void OnJoinRoomFailed(std::string_view code, std::string_view message) override;
  void OnJoinRandomFailed(std::string_view code, std::string_view message) override;
  void OnPlayerLeft(const NetPlayer& player) override;

  // The app has just come back from the background: a connection lost meanwhile is this room's
  // to handle (back to the lobby, with no alert).
  bool ReturningFromBackground() const { return returning_; }

  // The first mover: the first of the shuffled player ids of the registered player objects.
  static std::string ChooseFirstMover();
  // A room name: the decimal text of a draw in [10000, 99999).
  static std::string RandomRoomName();

 private:
  void PlayTap();
  void SelectLayout(int layout, bool tapped);
  void SendStart();
  void CloseRoom();
  void HideGoAndBack();
  // Leaves the room and the service, then opens the lobby.
  void BackToLobby();
  void ShowFailure(std::string title, std::string message);
  NetView* OwnView() const;
  static int RegisteredPlayers();

  bool returning_ = false;
};

}  // namespace tarn

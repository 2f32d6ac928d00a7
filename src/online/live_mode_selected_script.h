// The online lobby ("OnLineModeScene"): the profile on first use, renaming, the chat status, and
// the three ways into an online game (world, new friend game, join by a five-digit game id).
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class LiveModeSelectedScript : public Component {
 public:
  // Grey of the new-friend-game button while the chat service is not connected.
  static constexpr Color kUnavailable = Color::Grey(0.63f);

  bool isFriendModeActived = false;
  Ref<UISprite> m_MyChatStatus;
  Ref<GameObject> m_PlayFriendButtonBg;
  Ref<GameObject> m_EnterNameScreen;
  Ref<UIInput> m_PlayerInput;
  Ref<UIButton> m_OkButton;
  Ref<UILabel> lbl_PlayerName, lbl_PlayerID;
  Ref<UIInput> InputName;
  Ref<UILabel> lbl_InputName;
  Ref<UIButton> m_EditNameButton;
  Ref<GameObject> m_EnterGameNumberScreen;
  Ref<UIInput> InputGameId;
  Ref<UIButton> m_JoinGameButton, m_CancelGameButton;
  Ref<UIButton> m_NewGameButton, m_JoinFriendGameButton, m_PlayNowButton, m_ShareIDButton,
      m_BackButton;
  Ref<SoundManager> _SoundManager;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  void BackButtonTap(GameObject* go);
  void PlayNowButtonTap(GameObject* go);
  void NewGameButtonTap(GameObject* go);
  void JoinFriendGameButtonTap(GameObject* go);
  void JoinGameButtonTap(GameObject* go);
  void CancelGameButtonTap(GameObject* go);
  void OkButtonTap(GameObject* go);
  void EditNameButtonOnTap(GameObject* go);
  void ShareIDButtonOnTap(GameObject* go);
  void OnSubmit();

  void ChatConnect();
  Routine UpdateMyChatStatus();

 private:
  void PlayTap();
  void ShowProfile();
  void OpenMatch();
  // The reachability test of the ways into a game; false after telling the player.
  static bool CheckInternet();
};

}  // namespace tarn

// The profile badge: avatar, name and coin balance, with renaming, sharing and the free-coins
// button. It opens the first-run screen while there is no profile, the avatar picker and the
// profile panel.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class AvatarScreenScript;
class AvatarNickNameScript;
class PlayerProfileScript;

class PlayerProfileiConScript : public Component {
 public:
  static constexpr int kVideoReward = 50;

  Ref<UISprite> m_PlayerIcon;
  Ref<UILabel> lbl_PlayerName;
  Ref<UILabel> lbl_Coins;
  Ref<UIInput> InputName;
  Ref<UILabel> lbl_InputName;
  Ref<UIButton> m_EditNameButton;
  Ref<UIButton> m_PlayerIconButton;
  Ref<UIButton> m_ShareButton;
  Ref<UIButton> m_FreeCoinButton;
  Ref<GameObject> m_FreeCoin;
  Ref<GameObject> m_FreeFree;
  Ref<GameObject> m_FreeVideoiCon;
  Ref<BoxCollider> boxColliderFreeCoin;
  std::string pfb_Coin;
  Ref<GameObject> hud_Coin;
  Ref<AvatarScreenScript> avatarScreenScript;
  Ref<AvatarNickNameScript> avatarNickNameScript;
  Ref<PlayerProfileScript> playerProfileScript;
  Ref<SoundManager> soundManager;
  // The badge itself: tapping it opens the profile panel.
  Ref<UIButton> m_ProfilePanelButton;

  void Start() override;
  void OnEnable() override;

  void RefrashAvatarUI(bool isStatus);
  void UpdateAvtar(bool bV);

  void PlayerIconOnTap(GameObject* go);
  void PlayerIconButtonOnTap(GameObject* go);
  void EditNameButtonOnTap(GameObject* go);
  // Shows the name input in place of the label.
  void BeginRename();
  void OnSubmit();
  void ShareButtonOnTap(GameObject* go);
  void FreeCoinButtonOnTap(GameObject* go);
  // What a rewarded video reports: true when it earned its reward.
  void VideoCallBack(bool isRewarded);

 private:
  // White and tappable once a rewarded video is ready; grey, asking again every 2 s, until then.
  Routine VideoButtonRoutine();
  void RestartVideoButtonRoutine();
  Routine CoinAnimation();
  void PlayTap();

  RoutineId videoButtonRoutine_;
};

}  // namespace tarn

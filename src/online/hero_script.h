// The networked player object: one per player in a room (and one for the computer of the
// fallback), shown as a badge in the waiting room and bound to a side of the board when the match
// starts. Received calls of the match go to the bound side; those of the waiting room go to the
// waiting room. It also ends an online match when its player leaves or this device loses the
// service.
#pragma once

#include <string>

#include "board/kelv_player_script.h"
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"

namespace tarn {

class HeroScript : public Component, public NetInstantiateReceiver, public MultiplayerListener {
 public:
  // The computer's entry in Settings::dicNetPlayers.
  static constexpr int kBotPlayerNumber = 1000;

  Ref<GameObject> m_Container;
  Ref<GameObject> m_BG;
  Ref<UISprite> spr_Avatar;
  Ref<GameObject> m_Avatar_Me;
  Ref<UILabel> lbl_Name;
  std::string iAvatarIndex;
  std::string strPlayerId;
  std::string strPlayerName;
  bool isMine = false;
  Ref<Kelv_PlayerScript> kelv_PlayerScript;
  Callback<int, std::string, std::string> _CallbackPlayerChaalEnd;
  Callback<bool> _CallbackTurmEnd;
  Callback<bool> _CallbackGameOver;
  Ref<NetView> photonView;

  void OnNetInstantiate(NetView& view) override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

  // Received calls.
  void PlayerChaalEnd(const NetCall& call);
  void PlayerTurmEnd(const NetCall& call);
  void GameOverRPC(const NetCall& call);

  // Service notifications.
  void OnPlayerLeft(const NetPlayer& player) override;
  void OnDisconnected(std::string_view reason) override;

 private:
  // The waiting room's calls arrive on the sender's player object.
  void RoomCall(const NetCall& call);
  void Register(int playerNumber, const char* objectName);
};

}  // namespace tarn

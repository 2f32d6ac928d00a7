// The results podium that ends every match: the winner, a cheer, the way home and, offline, a
// replay.
#pragma once

#include <vector>

#include "board/podium_row.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class Kelv_PlayerScript;

class PodiumScreen : public Component {
 public:
  Ref<SoundManager> soundManager;
  Ref<UILabel> lbl_Winner, lbl_MsgWinner;
  Ref<UIButton> m_HomeButton, m_ReplayButton, m_OnLineHomeButton;
  Ref<UITable> table;
  std::vector<Ref<PodiumRow>> arrRows;

  void Start() override;

  // Fills the podium from the two sides, exactly one of which has won.
  void UpdatePodiumRank(Kelv_PlayerScript* you, Kelv_PlayerScript* opp);
  void HomeButtonTap(GameObject* go);
  void ReplayButtonTap(GameObject* go);
  // On the way out: an interstitial when one is ready (and none then at the main menu), else a
  // request for one.
  void ShowAdMobAds();
};

}  // namespace tarn

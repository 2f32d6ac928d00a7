// The long-lived "GameManager": the online-play banner that slides in from the top, with its
// play-now button and a full-screen tap catcher; either tap, or 5 s, fades it away.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class GameManager : public Component {
 public:
  static inline Ref<GameManager> sharedObject;

  Ref<GameObject> m_PlayWithLive;
  Ref<UIButton> m_PlayNow;
  Ref<UIButton> m_BoxCollider;

  void Awake() override;
  void Start() override;

  void ShowGameInvite();
  void HideGameInvite(GameObject* go);
  void PlayNowButton(GameObject* go) { HideGameInvite(go); }

 private:
  void BannerFaded();
};

}  // namespace tarn

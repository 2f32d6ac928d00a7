// The splash screen's promotion panel: it advertises a game of the same publisher and opens the
// game catalogue app on that game's page.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class GlimmoAdScript : public Component {
 public:
  Ref<UIButton> m_CloseButton;
  Ref<UIButton> m_InstallNowButton;

  void Start() override;

  void ClosedButtonOnTap(GameObject* go);
  void InstallNowButtonOnTap(GameObject* go);
};

}  // namespace tarn

// The overlays of the splash screen and the main menu: the exit confirmation, the privacy notice
// and the promotion panel.
#pragma once

#include "platform/engine.h"
#include "shell/exit_screen_script.h"
#include "shell/glimmo_ad_script.h"

namespace tarn::scenes {

// mainMenu: shown again when the player stays (may be null).
ExitScreenScript* BuildExitScreen(int depth, GameObject* mainMenu);
// The privacy notice ("m_PrivacyContainer"); its OK button is "m_PrivacyOkButton".
GameObject* BuildPrivacyPanel(int depth);
GlimmoAdScript* BuildPromotionPanel(int depth);

}  // namespace tarn::scenes

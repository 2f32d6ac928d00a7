// The settings panel and the rules screen that the main menu opens.
#pragma once

#include "platform/engine.h"
#include "shell/rules_script.h"
#include "shell/setting_screen.h"

namespace tarn::scenes {

// "settingScreen": hidden, on its own draw layer at depth.
SettingScreen* BuildSettingScreen(int depth);
// "rulesScript": hidden, on its own draw layer at depth; mainMenu is hidden while it shows.
RulesScript* BuildRulesScreen(int depth, GameObject* mainMenu);

}  // namespace tarn::scenes

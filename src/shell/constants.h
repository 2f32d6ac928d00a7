// Names every screen shares: storage keys of the settings, scene names, the scene loader, and the
// fixed board tables of the three layouts (defined with the board).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace tarn {

class Constants {
 public:
  static constexpr std::string_view IS_GAME_MUSIC = "IS_GAME_MUSIC";
  static constexpr std::string_view IS_GAME_SOUND_FX = "IS_GAME_SOUND_FX";

  static constexpr std::string_view MainMenu = "MainMenu";
  static constexpr std::string_view LudoInGame = "LudoInGame";
  static constexpr std::string_view OnLineModeScene = "OnLineModeScene";

  // Waits delay seconds of game time, then replaces the scene. Run it on the calling screen:
  // StartCoroutine(Constants::LoadScene(0, "MainMenu")). An unknown scene logs one line and the
  // game stays where it is.
  static Routine LoadScene(float delay, std::string sceneName);
};

}  // namespace tarn

/*
 * Gathers the game's separate registration functions behind one call, the long-lived templates
 * first and then the scenes.
 */
#include "scenes/register.h"

#include "scenes/app_scenes.h"
#include "scenes/common.h"
#include "scenes/ludo_in_game.h"
#include "scenes/online_scenes.h"

namespace tarn::scenes {

void RegisterGameScenes() {
  RegisterLongLivedTemplates();
  RegisterAppScenes();
  RegisterLudoInGame();
  RegisterOnLineModeScene();
}

}  // namespace tarn::scenes

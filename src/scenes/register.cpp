#include "scenes/register.h"

#include "scenes/app_scenes.h"
#include "scenes/common.h"
#include "scenes/ludo_in_game.h"

namespace tarn::scenes {

void RegisterGameScenes() {
  RegisterLongLivedTemplates();
  RegisterAppScenes();
  RegisterLudoInGame();
}

}  // namespace tarn::scenes

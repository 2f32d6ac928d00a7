#include "scenes/register.h"

#include "scenes/common.h"
#include "scenes/ludo_in_game.h"

namespace tarn::scenes {

void RegisterGameScenes() {
  RegisterLongLivedTemplates();
  RegisterLudoInGame();
}

}  // namespace tarn::scenes

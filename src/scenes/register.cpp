#include "scenes/register.h"

#include "scenes/common.h"

namespace tarn::scenes {

void RegisterGameScenes() {
  RegisterLongLivedTemplates();
}

}  // namespace tarn::scenes

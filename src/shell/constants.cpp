/*
 * Changes the scene from a coroutine, so a caller has to start it.
 */
#include "shell/constants.h"

namespace tarn {

Routine Constants::LoadScene(float delay, std::string sceneName) {
  co_await WaitForSeconds{delay};
  // Without the qualifier, the name would find this member and not the engine's function.
  tarn::LoadScene(sceneName);
}

}  // namespace tarn

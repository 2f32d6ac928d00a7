// Every scene and template of the game, registered with the engine before the first scene.
#pragma once

namespace tarn::scenes {

void RegisterGameScenes();

}  // namespace tarn::scenes

// Pieces every scene builder uses: the start-up step, the shared effect player, and the
// registration of the long-lived objects' templates.
#pragma once

#include "platform/engine.h"
#include "shell/sound_manager.h"

namespace tarn::scenes {

// The templates of the long-lived objects this build has ("LoopBGSoundManager", "SoundManager").
void RegisterLongLivedTemplates();

// Adds the start-up step (a "GameInitializer" object) to the scene being built.
GameObject* AddStartupStep();

// The effect player kept across scenes ("SoundManager"), made on first use.
SoundManager* SharedSoundManager();

}  // namespace tarn::scenes

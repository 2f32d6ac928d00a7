/*
 * Registers the templates of the music and effect players and gives scene builders their shared
 * pieces. Each template puts the manager and the AudioSource it plays through on one object. The
 * templates must be registered before SharedSoundManager has to make a player.
 */
#include "scenes/common.h"

#include "platform/audio.h"
#include "shell/game_initializer.h"
#include "shell/loop_bg_sound_manager.h"

namespace tarn::scenes {

void RegisterLongLivedTemplates() {
  RegisterTemplate("LoopBGSoundManager", [](GameObject* parent) {
    GameObject* o = CreateObject("LoopBGSoundManager", parent);
    auto* music = o->AddComponent<Loop_BG_Sound_Manager>();
    music->sourceList = {o->AddComponent<AudioSource>()};
    music->clipList = {"track_0", "track_1"};
    return o;
  });
  RegisterTemplate("SoundManager", [](GameObject* parent) {
    GameObject* o = CreateObject("SoundManager", parent);
    auto* effects = o->AddComponent<SoundManager>();
    effects->sourceList = {o->AddComponent<AudioSource>()};
    effects->clipList = SoundManager::DefaultClips();
    return o;
  });
}

GameObject* AddStartupStep() {
  GameObject* o = CreateObject("GameInitializer");
  o->AddComponent<GameInitializer>();
  return o;
}

// Looks for a living player first, so scenes share one instead of stacking up copies. An object of
// that name without the component does not count, and the result is nullptr if none can be made.
SoundManager* SharedSoundManager() {
  if (GameObject* kept = Find("SoundManager"))
    if (auto* effects = kept->GetComponent<SoundManager>()) return effects;
  GameObject* made = Instantiate("SoundManager");
  return made ? made->GetComponent<SoundManager>() : nullptr;
}

}  // namespace tarn::scenes

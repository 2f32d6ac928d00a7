/*
 * Plays effects through the one source that ACTION_SOURCE picks from sourceList, and keeps its
 * object alive across scene loads. Both play methods go through EffectSource, which gives null for
 * an index outside the list, and then do nothing.
 */
#include "shell/sound_manager.h"

#include "profile/util.h"
#include "shell/settings.h"

namespace tarn {

std::vector<std::string> SoundManager::DefaultClips() {
  // The position is the sound id, so entries 3 and 4 must stay for CHEERUP_SOUND to keep id 5.
  return {"BOTTON_TAP_SOUND", "KILL_SOUND", "WINNING_SOUND", "", "", "CHEERUP_SOUND"};
}

void SoundManager::Awake() {
  DontDestroyOnLoad(gameObject());
}

void SoundManager::OnDestroy() {
  Util::Log(std::string("SOUND MANAGER DESTRoY") + (gameManager ? gameManager->name() : "null"));
}

AudioSource* SoundManager::EffectSource() const {
  if (ACTION_SOURCE < 0 || ACTION_SOURCE >= static_cast<int>(sourceList.size())) return nullptr;
  return sourceList[ACTION_SOURCE].get();
}

void SoundManager::PlayAudio(PLAY_LIST soundId) {
  AudioSource* source = EffectSource();
  if (!source) return;
  source->SetVolume(1);
  if (!Settings::get().isGameSoundFX()) return;
  if (soundId < 0 || soundId >= static_cast<int>(clipList.size()) || clipList[soundId].empty())
    return;
  source->PlayOneShot(clipList[soundId]);
}

void SoundManager::PlayBamSeries() {
  AudioSource* source = EffectSource();
  // index starts at 9, so a list shorter than ten clips plays nothing; past the end it stays
  // silent, as nothing here rewinds it.
  if (!source || index < 0 || index >= static_cast<int>(clipList.size())) return;
  source->clip = clipList[index++];
  source->loop = false;
  source->Play();
}

}  // namespace tarn

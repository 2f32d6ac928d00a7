/*
 * Plays background music from an object that survives scene loads, so a track can carry on from
 * one screen to the next.
 */
#include "shell/loop_bg_sound_manager.h"

#include "profile/util.h"
#include "shell/settings.h"

namespace tarn {

void Loop_BG_Sound_Manager::Awake() {
  DontDestroyOnLoad(gameObject());
}

AudioSource* Loop_BG_Sound_Manager::MusicSource() const {
  if (BG_SOURCE < 0 || BG_SOURCE >= static_cast<int>(sourceList.size())) return nullptr;
  return sourceList[BG_SOURCE].get();
}

void Loop_BG_Sound_Manager::PlayAudio() {
  AudioSource* source = MusicSource();
  if (source) source->SetVolume(0.3f);
  // Wraps at the end: with three clips the index runs 0, 1, 2, 0, and the first call plays clip 1.
  // An empty list gives 0, which is why the check below must come before the indexing.
  iSoundTrackId = iSoundTrackId + 1 < static_cast<int>(clipList.size()) ? iSoundTrackId + 1 : 0;
  Util::Log("Sound Track Id : " + std::to_string(iSoundTrackId));
  if (!source || !Settings::get().isGameMusic() || clipList.empty()) return;
  source->clip = clipList[iSoundTrackId];
  source->loop = true;
  source->Play();
}

void Loop_BG_Sound_Manager::StopAudio() {
  if (AudioSource* source = MusicSource()) source->Stop();
}

}  // namespace tarn

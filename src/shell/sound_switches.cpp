/*
 * Flips the stored sound switches and makes the buttons and the music player follow. Settings
 * holds the state and the sprites are only set from it, so a screen calls ShowSoundSwitches to
 * match them at first and each toggle then keeps its own button in step. A missing button, sprite
 * or player is skipped, and the switch still flips.
 */
#include "shell/sound_switches.h"

#include "shell/settings.h"

namespace tarn {
namespace {

void SetSprite(UIButton* button, const char* name) {
  if (!button) return;
  if (auto* sprite = button->GetComponent<UISprite>()) sprite->spriteName = name;
}

void ShowMusicSwitch(UIButton* musicButton, bool on) {
  SetSprite(musicButton, on ? "MusicOnButton" : "MusicOffButton");
}

void ShowSoundFXSwitch(UIButton* sfxButton, bool on) {
  SetSprite(sfxButton, on ? "SoundOnButton" : "SoundOffButton");
}

}  // namespace

void ShowSoundSwitches(UIButton* sfxButton, UIButton* musicButton) {
  ShowSoundFXSwitch(sfxButton, Settings::get().isGameSoundFX());
  ShowMusicSwitch(musicButton, Settings::get().isGameMusic());
}

void ToggleSoundFX(SoundManager* effects, UIButton* sfxButton) {
  Settings& settings = Settings::get();
  // Must come before PlayAudio, which reads the same stored switch; the other order would sound
  // the tap on switching off instead.
  settings.SetGameSoundFX(!settings.isGameSoundFX());
  if (effects) effects->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  ShowSoundFXSwitch(sfxButton, settings.isGameSoundFX());
}

void ToggleMusic(SoundManager* effects, Loop_BG_Sound_Manager* music, UIButton* musicButton) {
  if (effects) effects->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  Settings& settings = Settings::get();
  settings.SetGameMusic(!settings.isGameMusic());
  const bool on = settings.isGameMusic();
  ShowMusicSwitch(musicButton, on);
  if (!music) return;
  if (on)
    music->PlayAudio();
  else
    music->StopAudio();
}

Loop_BG_Sound_Manager* FindMusicPlayer() {
  // Found by object name, so renaming that object would leave ToggleMusic without a player.
  GameObject* kept = Find("LoopBGSoundManager");
  return kept ? kept->GetComponent<Loop_BG_Sound_Manager>() : nullptr;
}

}  // namespace tarn

// The effects and music switches as the pause and settings screens show and flip them.
#pragma once

#include "platform/ui.h"
#include "shell/loop_bg_sound_manager.h"
#include "shell/sound_manager.h"

namespace tarn {

// "SoundOnButton" / "SoundOffButton" and "MusicOnButton" / "MusicOffButton" from the switches.
void ShowSoundSwitches(UIButton* sfxButton, UIButton* musicButton);
// Flips the effects switch; the tap sound is heard only when effects were just turned on.
void ToggleSoundFX(SoundManager* effects, UIButton* sfxButton);
// Flips the music switch; turning it on starts the next track.
void ToggleMusic(SoundManager* effects, Loop_BG_Sound_Manager* music, UIButton* musicButton);
// The music player kept across scenes, if there is one.
Loop_BG_Sound_Manager* FindMusicPlayer();

}  // namespace tarn

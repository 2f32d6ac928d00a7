/*
 * Checks the effects player, the looping music player and the resource clip player against an
 * audio backend that records what it is asked to play. The fixture installs the recorder and turns
 * both sound switches on before each test, because the settings store is shared by the whole
 * process and an earlier test may have left a switch off.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/fixture.h"
#include "profile/util.h"
#include "runtime/headless/recording_audio.h"
#include "shell/loop_bg_sound_manager.h"
#include "shell/settings.h"
#include "shell/sound_manager.h"
#include "store_fixture.h"

namespace tarn::testing {
namespace {

class SoundTest : public EngineTest {
 protected:
  SoundTest() {
    ProcessStore();
    InstallAudio(&audio);
    Settings::get().SetGameMusic(true);
    Settings::get().SetGameSoundFX(true);
  }
  // The recorder is a member and dies right after this body, so the installed pointer has to be
  // cleared first.
  ~SoundTest() override { InstallAudio(nullptr); }

  SoundManager* Effects() {
    GameObject* o = CreateObject("SoundManager");
    auto* manager = o->AddComponent<SoundManager>();
    manager->sourceList = {o->AddComponent<AudioSource>()};
    manager->clipList = SoundManager::DefaultClips();
    return manager;
  }
  Loop_BG_Sound_Manager* Music(std::vector<std::string> tracks) {
    GameObject* o = CreateObject("LoopBGSoundManager");
    auto* manager = o->AddComponent<Loop_BG_Sound_Manager>();
    manager->sourceList = {o->AddComponent<AudioSource>()};
    manager->clipList = std::move(tracks);
    return manager;
  }

  headless::RecordingAudio audio;
};

TEST_F(SoundTest, EffectsOverlapAndFollowTheSwitch) {
  SoundManager* effects = Effects();
  effects->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  effects->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  effects->PlayAudio(SoundManager::KILL_SOUND);
  effects->PlayAudio(SoundManager::CORRECT_SOUND);  // no clip of this game: silence
  EXPECT_EQ(audio.OneShotCount("BOTTON_TAP_SOUND"), 2);
  EXPECT_EQ(audio.OneShotCount("KILL_SOUND"), 1);
  Settings::get().SetGameSoundFX(false);
  effects->PlayAudio(SoundManager::WINNING_SOUND);
  EXPECT_EQ(audio.OneShotCount("WINNING_SOUND"), 0);
  EXPECT_EQ(SoundManager::SOUND_WRITE_A_LATTER, 59);
  EXPECT_EQ(SoundManager::A_SOUND, 6);
  EXPECT_EQ(SoundManager::SOUND_zero, 57);
}

TEST_F(SoundTest, SoundFromResourceFollowsTheEffectsSwitch) {
  Util::PlaySoundClipFromResource("sounds/KILL_SOUND");
  Settings::get().SetGameSoundFX(false);
  Util::PlaySoundClipFromResource("sounds/KILL_SOUND");
  EXPECT_EQ(audio.OneShotCount("KILL_SOUND"), 1);
}

TEST_F(SoundTest, TracksAlternateAndAdvanceEvenWithMusicOff) {
  Loop_BG_Sound_Manager* music = Music({"track_0", "track_1"});
  // PlayAudio steps to the next track and then plays it, wrapping at the end of the list: with two
  // tracks the calls below give 1, 0, 1 in silence, and 0 again.
  music->PlayAudio();
  EXPECT_EQ(audio.MusicTrackPlaying(), 1);
  music->PlayAudio();
  EXPECT_EQ(audio.MusicTrackPlaying(), 0);
  Settings::get().SetGameMusic(false);
  music->StopAudio();
  music->PlayAudio();  // silent, but one track further on
  EXPECT_EQ(audio.MusicTrackPlaying(), -1);
  EXPECT_EQ(music->iSoundTrackId, 1);
  Settings::get().SetGameMusic(true);
  music->PlayAudio();
  EXPECT_EQ(audio.MusicTrackPlaying(), 0);
  EXPECT_NEAR(music->sourceList[0]->volume, 0.3f, 1e-6);
}

TEST_F(SoundTest, PlayersSurviveSceneLoads) {
  // The test marks neither object to be kept, so the players must see to that themselves. The
  // scene is loaded a second time to put them through a real change, and the frame lets it happen.
  RegisterScene("A", [] {});
  engine.StartScene("A");
  Effects();
  Music({"track_0"});
  LoadScene("A");
  Frames(1);
  EXPECT_NE(Find("SoundManager"), nullptr);
  EXPECT_NE(Find("LoopBGSoundManager"), nullptr);
}

}  // namespace
}  // namespace tarn::testing

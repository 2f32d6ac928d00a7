#include <gtest/gtest.h>
#include <unistd.h>

#include "shell/constants.h"
#include "shell/settings.h"
#include "store_fixture.h"

namespace tarn::testing {
namespace {

TEST(Settings, FirstRunStoresBothSwitchesOnAndAChangeReachesTheFile) {
  ProcessStore();
  EXPECT_FALSE(SettingsStore().HasKey("IS_GAME_MUSIC"));
  Settings& settings = Settings::get();
  EXPECT_EQ(&settings, &Settings::get());
  EXPECT_TRUE(settings.isGameMusic());
  EXPECT_TRUE(settings.isGameSoundFX());
  EXPECT_EQ(SettingsStore().GetInt("IS_GAME_MUSIC"), 1);
  EXPECT_EQ(SettingsStore().GetInt("IS_GAME_SOUND_FX"), 1);

  settings.SetGameMusic(false);
  // Another store on the same file is what the next run of the game sees.
  storage::SqliteStore nextRun(ProcessDataFolder());
  EXPECT_EQ(nextRun.GetInt("IS_GAME_MUSIC"), 0);
  EXPECT_EQ(nextRun.GetInt("IS_GAME_SOUND_FX"), 1);
  // Read on every access: a value changed underneath is seen at once.
  SettingsStore().SetInt("IS_GAME_SOUND_FX", 2);
  EXPECT_FALSE(settings.isGameSoundFX());
}

TEST(Settings, RetrieveKeepsAStoredOffSwitch) {
  ProcessStore();
  SettingsStore().SetInt("IS_GAME_MUSIC", 0);
  SettingsStore().DeleteKey("IS_GAME_SOUND_FX");
  Settings::get().retrieveSettings();
  EXPECT_FALSE(Settings::get().isGameMusic());
  EXPECT_TRUE(Settings::get().isGameSoundFX());
}

}  // namespace
}  // namespace tarn::testing

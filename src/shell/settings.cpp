#include "shell/settings.h"

#include <memory>

#include "profile/local_storage.h"
#include "shell/constants.h"

namespace tarn {

Settings& Settings::get() {
  static std::unique_ptr<Settings> instance;
  if (!instance) {
    instance.reset(new Settings());
    instance->retrieveSettings();
  }
  return *instance;
}

bool Settings::isGameMusic() const {
  return LocalStorage::Instance().GetBool(Constants::IS_GAME_MUSIC);
}

void Settings::SetGameMusic(bool on) {
  LocalStorage::Instance().SetBool(Constants::IS_GAME_MUSIC, on);
}

bool Settings::isGameSoundFX() const {
  return LocalStorage::Instance().GetBool(Constants::IS_GAME_SOUND_FX);
}

void Settings::SetGameSoundFX(bool on) {
  LocalStorage::Instance().SetBool(Constants::IS_GAME_SOUND_FX, on);
}

void Settings::retrieveSettings() {
  LocalStorage& store = LocalStorage::Instance();
  auto stored = [&](std::string_view key) { return store.HasKey(key) ? store.GetBool(key) : true; };
  SetGameMusic(stored(Constants::IS_GAME_MUSIC));
  SetGameSoundFX(stored(Constants::IS_GAME_SOUND_FX));
}

}  // namespace tarn

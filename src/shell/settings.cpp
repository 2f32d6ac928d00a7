/*
 * Keeps the player's choices in LocalStorage, with each accessor going to the store, so a change
 * is seen by the next read. The sound switches get their defaults when get() first builds the
 * instance and calls retrieveSettings, and their getters rely on that. The computer level and turn
 * clock instead fall back to a default at each read.
 */
#include "shell/settings.h"

#include <algorithm>
#include <iterator>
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

rules::Level Settings::computerLevel() const {
  const std::string name = LocalStorage::Instance().GetStringOrDefault(Constants::COMPUTER_LEVEL);
  return rules::LevelNamed(name).value_or(rules::Level::kEasy);
}

void Settings::SetComputerLevel(rules::Level level) {
  LocalStorage::Instance().SetString(Constants::COMPUTER_LEVEL, rules::LevelName(level));
}

int Settings::turnClock() const {
  LocalStorage& store = LocalStorage::Instance();
  // Zero is a valid choice, kNoTurnClock, so a missing key is told apart by HasKey rather than by
  // value.
  if (!store.HasKey(Constants::TURN_CLOCK)) return kStandardTurnClock;
  const int seconds = store.GetIntOrDefault(Constants::TURN_CLOCK);
  // A stored 30 or 0 is returned as it is; a stored 45 is not in kTurnClocks and reads as 15.
  return std::ranges::find(kTurnClocks, seconds) != std::end(kTurnClocks) ? seconds
                                                                          : kStandardTurnClock;
}

void Settings::SetTurnClock(int seconds) {
  LocalStorage::Instance().SetInt(Constants::TURN_CLOCK, seconds);
}

void Settings::retrieveSettings() {
  LocalStorage& store = LocalStorage::Instance();
  auto stored = [&](std::string_view key) { return store.HasKey(key) ? store.GetBool(key) : true; };
  SetGameMusic(stored(Constants::IS_GAME_MUSIC));
  SetGameSoundFX(stored(Constants::IS_GAME_SOUND_FX));
}

}  // namespace tarn

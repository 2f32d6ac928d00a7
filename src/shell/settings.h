// What outlives one scene: the two persisted sound switches, and the flags by which one screen
// tells the next scene what kind of match to set up.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/engine.h"
#include "rules/computer.h"

namespace tarn {

class Settings {
 public:
  // The shared instance; the first call loads the sound switches (and stores them on a first run).
  static Settings& get();

  // Read from and written to the store on every access; nothing is cached.
  bool isGameMusic() const;
  void SetGameMusic(bool on);
  bool isGameSoundFX() const;
  void SetGameSoundFX(bool on);

  // The set-up screen's choices for a match on this device, read from and written to the store
  // like the switches. A missing or unknown value reads as Easy and 15 s.
  rules::Level computerLevel() const;
  void SetComputerLevel(rules::Level level);
  // Seconds per turn, or kNoTurnClock.
  int turnClock() const;
  void SetTurnClock(int seconds);
  static constexpr int kNoTurnClock = 0;
  static constexpr int kTurnClocks[] = {15, 30, 60, kNoTurnClock};
  // The default, and always the clock online (and of the computer that stands in for an opponent).
  static constexpr int kStandardTurnClock = 15;

  // Each switch: the stored value, or true when the store has none; then written back.
  void retrieveSettings();
  void initSettings() { retrieveSettings(); }

  // In memory only, false at process start.
  bool IsAiMode = false;
  bool isComeToHomeByGameOver = false;

  // Process-wide match flags, never persisted.
  static inline bool isOnLineMode = false;
  static inline bool isTigerGoatMode = false;
  static inline bool isFriendlyMode = false;
  static inline std::string iRoomId;
  static inline bool isSetBotAI = false;
  static inline bool isPause = false;
  static inline bool isDisconnet = false;
  static inline bool isForTestingMode = false;
  static inline int32_t PlayerIndex = 0;
  static inline bool isUpdateNetPlayerList = false;
  static inline std::map<int32_t, Ref<GameObject>> dicNetPlayers;
  static inline int32_t MaxOnLinePlayers = 0;
  static inline int32_t PlayerBetAmounts = 0;

 private:
  Settings() = default;
};

}  // namespace tarn

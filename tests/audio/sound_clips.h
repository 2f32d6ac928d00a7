// The clips the build renders, and what each must be like.
#pragma once

#include <string>

namespace tarn::test {

enum class Kind {
  kOneShot,  // starts and ends in silence
  kPulse,    // loops, silent between its beats
  kTrack,    // loops, sounding all the way through
};

struct ClipSpec {
  const char* name;
  double minSeconds, maxSeconds;
  double minRmsDb, maxRmsDb;
  Kind kind;
};

inline constexpr ClipSpec kClips[] = {
    {"BOTTON_TAP_SOUND", 0.05, 0.5, -36, -14, Kind::kOneShot},
    {"KILL_SOUND", 0.3, 2.0, -32, -12, Kind::kOneShot},
    {"WINNING_SOUND", 1.5, 4.0, -30, -12, Kind::kOneShot},
    {"CHEERUP_SOUND", 1.5, 4.0, -30, -12, Kind::kOneShot},
    {"TIMER_TICK", 0.9, 1.1, -40, -18, Kind::kPulse},
    {"track_0", 30, 60, -26, -12, Kind::kTrack},
    {"track_1", 30, 60, -26, -12, Kind::kTrack},
};

inline std::string ClipPath(const ClipSpec& clip) {
  return std::string(TARN_SOUNDS_DIR) + "/" + clip.name + ".wav";
}

}  // namespace tarn::test

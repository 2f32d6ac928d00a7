// A match-like screen from the game's own sprites for the desktop bench: the background, the board
// with its 45 points and their lines, sixteen pieces, both side panels with labels, a timer ring.
#pragma once

#include <functional>

namespace tarn::bench {

inline constexpr const char* kBoardScene = "BenchBoard";

// `extend` (if set) adds objects of the caller's own after the scene's.
void RegisterBoardScene(std::function<void()> extend = {});

}  // namespace tarn::bench

// The headless demonstration: a match of the computer against itself on the virtual clock, each
// move printed with a text drawing of the board, then the result.
#pragma once

#include <functional>
#include <iosfwd>

namespace tarn::scenes {

// step runs one frame of the virtual clock; pause is taken after each move is printed. Returns
// the process exit status.
int RunDemoMatch(const std::function<void()>& step, const std::function<void()>& pause,
                 std::ostream& out);

}  // namespace tarn::scenes

// Where the pieces stand when a match starts, by layout.
#pragma once

#include <vector>

namespace tarn {

// The points (1 to 37) of one side's pieces at the start: the near side's (bMe) or the far
// side's, the tiger's alone in the tiger-and-goat game. An unknown layout reads as the whole
// board.
const std::vector<int>& StartPoints(bool bMe, bool tiger, int layout);

}  // namespace tarn

// A small text drawing of the board as it stands: the points in play, their lines and the
// pieces ("o" near side, "*" far side, "T" a tiger; hidden points are left out).
#pragma once

#include <string>

namespace tarn {

class InGameManagerScript;

std::string DrawBoardText(const InGameManagerScript& manager);

}  // namespace tarn

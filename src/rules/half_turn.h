// The two devices of an online match see the board turned half a turn against each other: point
// k on one is point 38 - k on the other, direction d is direction (d + 4) mod 8, and each device's
// near side is the other's far side.
#pragma once

#include "rules/position.h"

namespace tarn::rules {

// The same position as the other device holds it.
Position HalfTurn(const Position& position);
// The same move as the other device names it.
Move HalfTurn(const Move& move);

}  // namespace tarn::rules

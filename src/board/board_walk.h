// Reading the board through the point objects: which piece stands where, and the neighbouring
// point or line that the layout wired in each direction.
#pragma once

#include "platform/engine.h"

namespace tarn {

class Kelv_GotiScript;

// The piece standing on a point (a piece among its children), or nullptr.
Kelv_GotiScript* PieceOn(const GameObject* vertex);
// The neighbouring point or the line in direction d, or nullptr where the layout has none.
GameObject* NeighbourOf(const GameObject* vertex, int d);
GameObject* LineOf(const GameObject* vertex, int d);

}  // namespace tarn

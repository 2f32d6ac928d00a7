// Reading the board through the point links: which piece stands where, neighbours, captures.
#pragma once

#include "platform/engine.h"

namespace tarn {

class Kelv_GotiScript;

// The piece standing on a point (a piece among its children), or nullptr.
Kelv_GotiScript* PieceOn(const GameObject* vertex);
inline bool IsEmpty(const GameObject* vertex) {
  return PieceOn(vertex) == nullptr;
}
// The neighbouring point or the line in direction d, or nullptr where the layout has none.
GameObject* NeighbourOf(const GameObject* vertex, int d);
GameObject* LineOf(const GameObject* vertex, int d);
// Where a piece of side isMe standing on vertex lands when it jumps in direction d: the
// neighbour holds an enemy piece and the point straight beyond it is empty. nullptr otherwise.
GameObject* CaptureLanding(const GameObject* vertex, int d, bool isMe);
// The number of legal moves from vertex for side isMe: one per empty neighbour, and with
// captures one per possible jump.
int MovesFrom(const GameObject* vertex, bool isMe, bool withCaptures);
int CapturesFrom(const GameObject* vertex, bool isMe);

}  // namespace tarn

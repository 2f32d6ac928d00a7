/*
 * Answers questions about the board from the scene objects themselves: the piece is looked up
 * among a point's children, and neighbours and lines come from the direction maps of that point's
 * VertexScript.
 */
#include "board/board_walk.h"

#include "board/kelv_goti_script.h"
#include "board/vertex_script.h"

namespace tarn {
namespace {

// Looking up with find leaves the map unchanged, so asking past the board's edge adds no empty
// entry.
GameObject* Linked(const GameObject* vertex, int d, bool line) {
  if (!vertex) return nullptr;
  const auto* links = vertex->GetComponent<VertexScript>();
  if (!links) return nullptr;
  const auto& map = line ? links->dicEdges : links->dicVertexs;
  const auto found = map.find(d);
  return found == map.end() ? nullptr : found->second.get();
}

}  // namespace

Kelv_GotiScript* PieceOn(const GameObject* vertex) {
  if (!vertex) return nullptr;
  for (size_t i = 0; i < vertex->childCount(); ++i)
    if (auto* piece = vertex->GetChild(i)->GetComponent<Kelv_GotiScript>()) return piece;
  return nullptr;
}

GameObject* NeighbourOf(const GameObject* vertex, int d) {
  return Linked(vertex, d, false);
}

GameObject* LineOf(const GameObject* vertex, int d) {
  return Linked(vertex, d, true);
}

}  // namespace tarn

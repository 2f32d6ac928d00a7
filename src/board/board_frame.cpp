/*
 * Copies the state of a marker point and of the lines onto the art, calling SetActive just where
 * it differs.
 */
#include "board/board_frame.h"

namespace tarn {

void BoardFrame::LateUpdate() {
  if (wood && trianglePoint) {
    const Vector2 size = trianglePoint->transform.localScale.x == 0 ? gridSize : wholeSize;
    wood->SetSize(size.x, size.y);
  }
  for (const auto& [line, edge] : lineEdges)
    if (line && edge && edge->activeSelf() != line->activeSelf())
      edge->SetActive(line->activeSelf());
}

}  // namespace tarn

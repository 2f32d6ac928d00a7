// The board's art follows the layout in play: the wood shrinks to the grid when the triangles
// are hidden, and each line's dark edge shows exactly while its line does.
#pragma once

#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class BoardFrame : public Component {
 public:
  Ref<UISprite> wood;
  Vector2 wholeSize{}, gridSize{};
  Ref<GameObject> trianglePoint;  // a point of a triangle: shrunk to nothing, the grid alone
  std::vector<std::pair<Ref<GameObject>, Ref<GameObject>>> lineEdges;  // a line and its edge

  void LateUpdate() override;
};

}  // namespace tarn

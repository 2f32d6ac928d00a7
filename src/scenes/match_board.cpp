// The wooden board: 37 points on their sockets and the 76 lines between them, drawn from the
// layout-0 tables so that the picture is the graph the rules walk.
#include "board/board_frame.h"
#include "board/directions.h"
#include "board/multiple_kill_script.h"
#include "board/vertex_script.h"
#include "scenes/match_parts.h"
#include "scenes/widgets.h"
#include "shell/constants.h"

namespace tarn::scenes {
namespace {

Vector3 PositionOf(int k) {
  const PointSpot s = SpotOf(k);
  return {(s.column - 2) * kColumnStep, (s.row - 4) * kRowStep, 0};
}

}  // namespace

void BuildBoard(GameObject* parent, std::vector<Ref<GameObject>>& points,
                std::vector<Ref<GameObject>>& lines) {
  auto* frame = parent->AddComponent<BoardFrame>();
  frame->wood = AddSprite(parent, "board", "board", {}, -50);
  frame->wholeSize = {frame->wood->width, frame->wood->height};
  // The grid's rows 2-6 with the same margin as the whole board's.
  frame->gridSize = {frame->wood->width, frame->wood->height - 4 * kRowStep};

  // A dark edge under every line keeps white and coloured lines clear on the wood.
  GameObject* edgeRoot = Place(parent, "LineEdges");
  GameObject* lineRoot = Place(parent, "Lines");
  lines.assign(kLineCount, nullptr);
  for (int k = 1; k <= kPointCount; ++k)
    for (int d = 0; d < kDirectionCount; ++d) {
      const int n = Constants::listEdgeInfo_0[k - 1][d];
      const int other = Constants::listVertexInfo_0[k - 1][d];
      if (n == 0 || lines[n - 1]) continue;
      GameObject* line = Place(lineRoot, LineName(n));
      auto* stroke = line->AddComponent<LineRenderer>();
      stroke->start = PositionOf(k);
      stroke->end = PositionOf(other);
      stroke->lineWidth = 9;
      stroke->color = Color::White();
      line->AddComponent<LineRendererSortLayerScript>();
      lines[n - 1] = line;
      GameObject* edge = Place(edgeRoot, "edge_" + std::to_string(n));
      auto* dark = edge->AddComponent<LineRenderer>();
      dark->start = stroke->start;
      dark->end = stroke->end;
      dark->lineWidth = 15;
      dark->depth = kForegroundLayer + 5;
      dark->color = {0.2f, 0.11f, 0.05f, 0.55f};
      frame->lineEdges.emplace_back(line, edge);
    }

  GameObject* pointRoot = Place(parent, "Points");
  for (int k = 1; k <= kPointCount; ++k) {
    GameObject* point = Place(pointRoot, VertexName(k), PositionOf(k));
    AddSprite(point, "socket", "board_point_socket", {}, 11);
    auto* dot = point->AddComponent<UISprite>();
    dot->spriteName = "board_point";
    dot->depth = 12;
    dot->color = Color::Black();
    point->AddComponent<BoxCollider>()->size = {104, 88};
    point->AddComponent<VertexScript>();
    points.emplace_back(point);
  }
  frame->trianglePoint = points[0];
}

}  // namespace tarn::scenes

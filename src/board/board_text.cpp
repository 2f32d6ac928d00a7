#include "board/board_text.h"

#include <vector>

#include "board/board_walk.h"
#include "board/directions.h"
#include "board/in_game_manager_script.h"
#include "board/kelv_goti_script.h"

namespace tarn {
namespace {

// Characters per column and lines per row of the drawing.
constexpr int kAcross = 4, kUp = 2;

struct Cell {
  int x, y;
};

Cell CellOf(int k) {
  const PointSpot spot = SpotOf(k);
  return {spot.column * kAcross, (8 - spot.row) * kUp};
}

char PieceChar(const Kelv_GotiScript* piece) {
  if (!piece) return '.';
  if (piece->isTiger) return 'T';
  return piece->isMe ? 'o' : '*';
}

}  // namespace

std::string DrawBoardText(const InGameManagerScript& manager) {
  const int width = 4 * kAcross + 1, height = 8 * kUp + 1;
  std::vector<std::string> canvas(height, std::string(width, ' '));
  auto put = [&](int x, int y, char c) {
    char& at = canvas[y][x];
    at = (at == '/' && c == '\\') || (at == '\\' && c == '/') ? 'x' : c;
  };
  const auto& points = manager.listVertex;
  for (size_t i = 0; i < points.size(); ++i) {
    const GameObject* vertex = points[i].get();
    if (!vertex) continue;
    const Cell a = CellOf(static_cast<int>(i) + 1);
    // Lines are drawn from the point they leave upward or rightward, once each.
    for (int d : {rules::kT, rules::kTr, rules::kR, rules::kLt}) {
      const GameObject* next = NeighbourOf(vertex, d);
      if (!next) continue;
      const Cell b = CellOf(manager.PointOf(next));
      if (b.y == a.y) {
        for (int x = a.x + 1; x < b.x; ++x) put(x, a.y, '-');
      } else if (b.x == a.x) {
        for (int y = b.y + 1; y < a.y; ++y) put(a.x, y, '|');
      } else {
        put((a.x + b.x) / 2, (a.y + b.y) / 2, b.x > a.x ? '/' : '\\');
      }
    }
  }
  for (size_t i = 0; i < points.size(); ++i) {
    const GameObject* vertex = points[i].get();
    if (!vertex || vertex->transform.localScale.x == 0) continue;  // hidden by the layout
    const Cell a = CellOf(static_cast<int>(i) + 1);
    canvas[a.y][a.x] = PieceChar(PieceOn(vertex));
  }
  // The rows of a hidden triangle leave blank lines at the ends; they are dropped.
  std::string text, blank;
  for (const std::string& line : canvas) {
    const size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos) {
      if (!text.empty()) blank += "\n";
      continue;
    }
    text += blank + "  " + line.substr(0, end + 1) + "\n";
    blank.clear();
  }
  return text;
}

}  // namespace tarn

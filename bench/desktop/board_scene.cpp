/*
 * Puts together a still picture of a match and registers it as a scene that the engine can start
 * by name. Small helpers turn one call into an object with a sprite or label on it, and the
 * builder hangs most of these under a board, piece or panel object, so their coordinates are
 * relative to that parent. Depth numbers rise from 0 for the background to 8 for labels. The
 * caller's hook runs last, once the whole picture exists.
 */
#include "board_scene.h"

#include <string>

#include "platform/ui.h"

namespace tarn::bench {
namespace {

UISprite* Sprite(GameObject* parent, const std::string& sprite, float x, float y, float w, float h,
                 int depth, Color color = Color::White()) {
  GameObject* o = CreateObject(sprite, parent);
  o->transform.localPosition = {x, y, 0};
  auto* s = o->AddComponent<UISprite>();
  s->spriteName = sprite;
  s->SetSize(w, h);
  s->depth = depth;
  s->color = color;
  return s;
}

UILabel* Label(GameObject* parent, const std::string& text, float x, float y, float size) {
  GameObject* o = CreateObject("lbl_" + text, parent);
  o->transform.localPosition = {x, y, 0};
  auto* l = o->AddComponent<UILabel>();
  l->text = text;
  l->fontSize = size;
  l->SetSize(300, size * 1.4f);
  l->depth = 8;
  l->color = {1, 0.95f, 0.86f, 1};
  return l;
}

void Build() {
  Sprite(nullptr, "bg_match", 0, 0, 720, 1280, 0);
  GameObject* board = CreateObject("Board");
  board->transform.localPosition = {0, -40, 0};
  Sprite(board, "board", 0, 0, 620, 900, 1);
  // Centres the grid on the board: (0, 0) gives (-240, -380), (2, 4) gives (0, 0) and (4, 8) gives
  // (240, 380).
  auto point = [](int column, int row) {
    return Vector2{-240.0f + 120 * column, -380.0f + 95 * row};
  };
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < 9; ++row) {
      const Vector2 p = point(column, row);
      // The lines to the right and upward of every point.
      for (const Vector2 next : {point(column + 1, row), point(column, row + 1)}) {
        // Drops neighbours past the last column or row, such as point(5, 0) with x 360. Looking
        // just right and up draws each line once.
        if (next.x > 240 || next.y > 380) continue;
        auto* stroke = CreateObject("Line", board)->AddComponent<LineRenderer>();
        stroke->start = {p.x, p.y, 0};
        stroke->end = {next.x, next.y, 0};
        stroke->lineWidth = 10;
        stroke->depth = 2;
        stroke->color = {1, 0.95f, 0.86f, 1};
      }
      Sprite(board, "board_point_socket", p.x, p.y, 46, 46, 3);
      Sprite(board, "board_point", p.x, p.y, 30, 30, 4, Color::Black());
    }
  for (int i = 0; i < 16; ++i) {
    // Pieces 0 to 9 fill rows 0 and 1; 10 to 14 fill row 8, and 15 starts row 7 at column 0.
    const Vector2 p = point(i % 5, i < 10 ? i / 5 : 8 - (i - 10) / 5);
    const bool far = i >= 10;
    GameObject* piece = CreateObject(std::to_string(i), board);
    piece->transform.localPosition = {p.x, p.y, 0};
    Sprite(piece, "piece_base", 0, 0, 72, 72, 5);
    Sprite(piece, "piece_body", 0, 0, 60, 60, 6,
           far ? Color{0.30f, 0.34f, 0.75f, 1} : Color{0.95f, 0.77f, 0.40f, 1});
    Sprite(piece, far ? "Tiger-white" : "Goat-black", 0, 0, 40, 40, 7);
  }
  for (int side = 0; side < 2; ++side) {
    GameObject* panel = CreateObject(side == 0 ? "youPlayer" : "otherPlayer");
    panel->transform.localPosition = {0, side == 0 ? -570.0f : 570.0f, 0};
    Sprite(panel, "panel_side", 0, 0, 680, 120, 1);
    Label(panel, side == 0 ? "You" : "Computer", -150, 10, 34)->bold = true;
    Label(panel, side == 0 ? "Goats left: 10" : "Tigers: 6", -150, -28, 24);
    Sprite(panel, "timer_ring_track", 260, 0, 96, 96, 2);
    UISprite* ring = Sprite(panel, "timer_ring", 260, 0, 96, 96, 3, {0.25f, 0.8f, 0.4f, 1});
    ring->type = UISprite::Type::Filled;
    ring->fillAmount = side == 0 ? 0.7f : 1;
    Label(panel, "12", 260, 0, 36);
  }
}

}  // namespace

void RegisterBoardScene(std::function<void()> extend) {
  // Captured by value, because the builder runs when the scene starts, after this function has
  // returned.
  RegisterScene(kBoardScene, [extend] {
    Build();
    if (extend) extend();
  });
}

}  // namespace tarn::bench

// Triangles for SDL_RenderGeometry, in pixels: anti-aliased strokes and rounded rectangles (a solid
// core inside a one-pixel feathered rim), textured quads and the parts of filled sprites.
#pragma once

#include <SDL_render.h>

#include <vector>

#include "platform/engine.h"

namespace tarn::sdl {

// A colour of the canvas as 8-bit channels, its alpha multiplied by `alpha`.
SDL_Color ToSdlColor(Color c, float alpha = 1);

struct Mesh {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  bool Empty() const { return indices.empty(); }
};

// A straight stroke of `width` pixels from a to b with square-cut ends. Strokes thinner than a
// pixel keep their rim and fade with their width, as their coverage would.
void AddLine(Mesh& mesh, SDL_FPoint a, SDL_FPoint b, float width, SDL_Color color);

// A filled rectangle with round corners; radius 0 gives hard, unfeathered edges.
void AddRoundedRect(Mesh& mesh, SDL_FRect rect, float radius, SDL_Color color);

// Which part of a sprite shows (the fill of a filled sprite), and whether it is mirrored.
enum class FillShape { Whole, Radial360, Horizontal, Vertical };
struct SpriteQuad {
  SDL_FRect rect{};  // on screen, positive size
  bool mirrorX = false, mirrorY = false;
  FillShape shape = FillShape::Whole;
  float amount = 1;  // 0..1 of the fill
};

// The visible part of a sprite as textured triangles: the whole image; a clockwise sweep from
// 12 o'clock; the left part (Horizontal) or the bottom part (Vertical). A mirrored sprite is
// drawn as its mirror image, its fill included.
void AddSprite(Mesh& mesh, const SpriteQuad& quad, SDL_Color color);

}  // namespace tarn::sdl

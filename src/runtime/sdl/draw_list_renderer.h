// Draws the UI's draw list on the canvas: rectangles, sprites (tinted, filled), labels and lines,
// each inside its panel's clip and never outside the canvas. Consecutive shapes that share a
// texture and a clip go to the renderer as one batch of triangles.
#pragma once

#include <SDL_render.h>

#include <span>

#include "runtime/sdl/canvas_view.h"
#include "runtime/sdl/geometry.h"
#include "runtime/sdl/sprite_textures.h"
#include "runtime/sdl/text_renderer.h"
#include "runtime/ui/ui_system.h"

namespace tarn::sdl {

class DrawListRenderer {
 public:
  explicit DrawListRenderer(SDL_Renderer* renderer);

  // Draws items over what the target holds; a frame may draw its list in parts.
  void Draw(std::span<const ui::DrawItem> items, const CanvasView& view);
  // Draws, of items, those whose reach (reaches[i] for items[i]) meets `within`, cut to it.
  void DrawWithin(std::span<const ui::DrawItem> items, std::span<const SDL_Rect> reaches,
                  const SDL_Rect& within, const CanvasView& view);
  // The pixels drawing the item can touch, inside its clip; empty when it touches none.
  SDL_Rect Reach(const ui::DrawItem& item, const CanvasView& view);
  // Ends a frame's drawing: forgets the labels gone unused for long.
  void EndFrame();
  // Drops every texture (the renderer lost them); they are made again when next drawn.
  void ClearTextures();

  SpriteTextures& sprites() { return sprites_; }
  TextRenderer& text() { return text_; }

 private:
  void DrawItems(std::span<const ui::DrawItem> items, std::span<const SDL_Rect> reaches,
                 const CanvasView& view);
  void Clip(const ui::DrawItem& item, const CanvasView& view, bool& visible);
  void Batch(SDL_Texture* texture);
  void Flush();
  void AddSpriteItem(const ui::DrawItem& item, const CanvasView& view);
  static void AddShape(Mesh& mesh, const ui::DrawItem& item, const CanvasView& view);

  SDL_Renderer* renderer_;
  SpriteTextures sprites_;
  TextRenderer text_;
  Mesh mesh_;
  SDL_Texture* meshTexture_ = nullptr;
  SDL_Rect clip_{};
  const SDL_Rect* within_ = nullptr;  // what the drawing is cut to, besides the clips
  Mesh scratch_;                      // a shape's triangles, for its reach
};

}  // namespace tarn::sdl

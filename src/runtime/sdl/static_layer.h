// The canvas drawn in two parts: the longest run at the start of the draw list that is the same as
// the frame before, kept as a texture, and the items after it, drawn over a plain copy of that
// texture. On a software renderer the background, the board, its lines and the panels then cost
// one copy a frame while the pieces move. The texture holds the very pixels that run was drawn as
// in the window (read back once when the run changes), and only a prefix is kept, so nothing is
// blended into transparent pixels: the frame is the one drawn whole, pixel for pixel.
#pragma once

#include <SDL_render.h>

#include <vector>

#include "runtime/sdl/canvas_view.h"
#include "runtime/sdl/draw_list_renderer.h"
#include "runtime/ui/ui_system.h"

namespace tarn::sdl {

class StaticLayer {
 public:
  // Draws with `drawing`; behind everything the canvas is `background`.
  StaticLayer(SDL_Renderer* renderer, DrawListRenderer& drawing, SDL_Color background);
  ~StaticLayer();
  StaticLayer(const StaticLayer&) = delete;
  StaticLayer& operator=(const StaticLayer&) = delete;

  // Fills the canvas of view and draws items on it. What it keeps for the frames after: the run
  // at the start that is the same as in the frame before (kSameAsBefore), the first `keep` items
  // when the caller knows better, or nothing (0, while they may not need it).
  static constexpr size_t kSameAsBefore = static_cast<size_t>(-1);
  void Draw(const std::vector<ui::DrawItem>& items, const CanvasView& view,
            size_t keep = kSameAsBefore);
  // How many items at the start of `items` the texture holds as drawn in view (0: none).
  size_t Holds(const std::vector<ui::DrawItem>& items, const CanvasView& view) const;
  // Copies the part of the texture under `part` (pixels of the window) to the window.
  void CopyPart(const SDL_Rect& part);
  // Drops the texture (the renderer lost its textures); the next frame is drawn whole.
  void Forget();

  // How many items at the start of the list the texture holds (for tests).
  size_t KeptItems() const { return kept_; }

 private:
  // Takes the canvas as drawn so far into the texture; false when it cannot.
  bool Capture(const SDL_Rect& canvas);

  SDL_Renderer* renderer_;
  DrawListRenderer& drawing_;
  SDL_Color background_;
  SDL_Texture* texture_ = nullptr;
  SDL_Rect textureRect_{};               // where on the window the texture was taken
  size_t kept_ = 0;                      // the items at the start of lastFrame_ it shows
  std::vector<ui::DrawItem> lastFrame_;  // the whole list drawn last
};

}  // namespace tarn::sdl

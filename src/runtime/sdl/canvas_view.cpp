/*
 * Fits the canvas into a drawable and converts points between the two. Fit() sets the scale and
 * offsets that the other methods rely on, with y flipped between them.
 */
#include "runtime/sdl/canvas_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace tarn::sdl {

CanvasView CanvasView::Fit(int pixelWidth, int pixelHeight) {
  CanvasView view;
  // At least one pixel each way keeps the scale above zero, as ToCanvas() divides by it.
  pixelWidth = std::max(pixelWidth, 1);
  pixelHeight = std::max(pixelHeight, 1);
  view.drawableWidth = pixelWidth;
  view.drawableHeight = pixelHeight;
  // The tighter side decides: 1000 x 1280 pixels give scale 1, a width of 720 and a left bar of
  // 140.
  view.scale = std::min(pixelWidth / kCanvasWidth, pixelHeight / kCanvasHeight);
  // Whole pixels the drawing covers entirely: a half-covered last column would show as a seam.
  view.width = std::max(1, static_cast<int>(std::floor(kCanvasWidth * view.scale + 1e-3f)));
  view.height = std::max(1, static_cast<int>(std::floor(kCanvasHeight * view.scale + 1e-3f)));
  // Whole-pixel edges keep the canvas border and pixel-aligned art crisp.
  view.left = (pixelWidth - view.width) / 2;
  view.top = (pixelHeight - view.height) / 2;
  return view;
}

SDL_FPoint CanvasView::ToPixels(Vector2 p) const {
  return {left + (p.x + kCanvasWidth / 2) * scale, top + (kCanvasHeight / 2 - p.y) * scale};
}

Vector2 CanvasView::ToCanvas(float x, float y) const {
  return {(x - left) / scale - kCanvasWidth / 2, kCanvasHeight / 2 - (y - top) / scale};
}

SDL_Rect CanvasView::PixelRect(Vector2 min, Vector2 max) const {
  // The flip makes the canvas's upper left corner (min.x, max.y).
  const SDL_FPoint a = ToPixels({min.x, max.y}), b = ToPixels({max.x, min.y});
  const int x0 = std::clamp(static_cast<int>(std::lround(a.x)), left, left + width);
  const int y0 = std::clamp(static_cast<int>(std::lround(a.y)), top, top + height);
  // Bounded below by x0, so a rectangle wholly outside the canvas gets zero width, never a
  // negative one.
  const int x1 = std::clamp(static_cast<int>(std::lround(b.x)), x0, left + width);
  const int y1 = std::clamp(static_cast<int>(std::lround(b.y)), y0, top + height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace tarn::sdl

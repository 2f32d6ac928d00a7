// Where the 720 x 1280 canvas sits among the window's pixels: scaled to fit, centred, with bars
// on the two sides that are left over.
#pragma once

#include <SDL_rect.h>

#include "platform/engine.h"

namespace tarn::sdl {

struct CanvasView {
  float scale = 1;  // pixels per canvas unit
  int left = 0;     // pixel column of the canvas's left edge
  int top = 0;      // pixel row of its top edge
  int width = 720;  // the canvas in whole pixels
  int height = 1280;
  int drawableWidth = 720;  // the whole drawable, bars included
  int drawableHeight = 1280;

  // The view for a drawable of that many pixels.
  static CanvasView Fit(int pixelWidth, int pixelHeight);

  // Canvas units (origin at the centre, y up) to pixels (origin top left, y down) and back.
  SDL_FPoint ToPixels(Vector2 p) const;
  Vector2 ToCanvas(float x, float y) const;
  SDL_Rect PixelRect() const { return {left, top, width, height}; }
  // A canvas rectangle as whole pixels, cut to the canvas.
  SDL_Rect PixelRect(Vector2 min, Vector2 max) const;
};

}  // namespace tarn::sdl

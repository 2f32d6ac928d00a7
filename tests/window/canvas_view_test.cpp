// Where the canvas lands in windows of various shapes, and the way back from a pixel.
#include "runtime/sdl/canvas_view.h"

#include <gtest/gtest.h>

namespace tarn::sdl {
namespace {

TEST(CanvasView, FitsTheCanvasWholeAndCentredInAnyDrawable) {
  struct Case {
    int w, h;
    float scale;
    SDL_Rect canvas;
  };
  const Case cases[] = {
      {720, 1280, 1, {0, 0, 720, 1280}},        {450, 800, 0.625f, {0, 0, 450, 800}},
      {900, 1600, 1.25f, {0, 0, 900, 1600}},     // a HiDPI drawable of a 450 x 800 window
      {800, 600, 0.46875f, {231, 0, 337, 600}},  // landscape: bars left and right
      {720, 2000, 1, {0, 360, 720, 1280}},       // tall: bars above and below
      {1, 1, 1 / 1280.0f, {0, 0, 1, 1}},         // never an empty canvas
  };
  for (const Case& c : cases) {
    const CanvasView view = CanvasView::Fit(c.w, c.h);
    EXPECT_FLOAT_EQ(view.scale, c.scale) << c.w << "x" << c.h;
    const SDL_Rect r = view.PixelRect();
    EXPECT_EQ(r.x, c.canvas.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.canvas.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.canvas.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.canvas.h) << c.w << "x" << c.h;
  }
}

TEST(CanvasView, MapsCanvasPointsToPixelsAndBack) {
  const CanvasView view = CanvasView::Fit(800, 600);
  const SDL_FPoint centre = view.ToPixels({0, 0});
  EXPECT_FLOAT_EQ(centre.x, 231 + 360 * 0.46875f);
  EXPECT_FLOAT_EQ(centre.y, 300);
  const SDL_FPoint topLeft = view.ToPixels({-360, 640});
  EXPECT_FLOAT_EQ(topLeft.x, 231);
  EXPECT_FLOAT_EQ(topLeft.y, 0);
  // y goes up on the canvas and down in pixels.
  EXPECT_LT(view.ToPixels({0, 100}).y, centre.y);
  for (Vector2 p : {Vector2{0, 0}, Vector2{-300, 500}, Vector2{123.5f, -640}}) {
    const SDL_FPoint px = view.ToPixels(p);
    const Vector2 back = view.ToCanvas(px.x, px.y);
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
  }
}

TEST(CanvasView, ClipRectanglesAreCutToTheCanvas) {
  const CanvasView view = CanvasView::Fit(720, 1280);
  const SDL_Rect inside = view.PixelRect({-100, -50}, {100, 50});
  EXPECT_EQ(inside.x, 260);
  EXPECT_EQ(inside.y, 590);
  EXPECT_EQ(inside.w, 200);
  EXPECT_EQ(inside.h, 100);
  const SDL_Rect beyond = view.PixelRect({300, 600}, {500, 900});
  EXPECT_EQ(beyond.x, 660);
  EXPECT_EQ(beyond.y, 0);
  EXPECT_EQ(beyond.w, 60);
  EXPECT_EQ(beyond.h, 40);
  const SDL_Rect outside = view.PixelRect({400, 0}, {500, 10});
  EXPECT_EQ(outside.w, 0);
}

}  // namespace
}  // namespace tarn::sdl

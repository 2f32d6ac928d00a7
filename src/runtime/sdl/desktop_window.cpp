/*
 * Opens the window and its renderer, then draws each frame in two steps: Render fills the back
 * buffer and Present shows it. Render first lets the kept frame redraw just the changes, and when
 * that declines, it clears everything and draws the full list through the static layer. Both
 * helpers draw with the same DrawListRenderer. Open has to succeed before any drawing, because the
 * drawing methods use the renderer and the helpers unchecked.
 */
#include "runtime/sdl/desktop_window.h"

#include <SDL_image.h>

#include "runtime/sdl/window_renderer.h"

namespace tarn::sdl {

// The helpers go before the renderer they draw with, and the two that were given drawing_ go
// before it. The null checks cover an Open that failed halfway or was never called.
DesktopWindow::~DesktopWindow() {
  kept_.reset();
  layer_.reset();
  drawing_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool DesktopWindow::Open(const std::string& title, int width, int height, std::string& why) {
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    why = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  const WindowRenderer made = CreateWindowRenderer(window_, why);
  // The window stays in window_ on this failure; the destructor closes it.
  if (!made.renderer) return false;
  renderer_ = made.renderer;
  vsync_ = made.vsync;
  drawing_ = std::make_unique<DrawListRenderer>(renderer_);
  layer_ = std::make_unique<StaticLayer>(renderer_, *drawing_, kCanvasColor);
  kept_ = std::make_unique<KeptFrame>(renderer_, *drawing_, kCanvasColor);
  return true;
}

CanvasView DesktopWindow::View() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return CanvasView::Fit(w, h);
}

// A drawable 900 pixels wide in a window of 450 points gives 2. With either width at zero it gives
// 1, which also avoids the division.
float DesktopWindow::PixelsPerPoint() const {
  int pixels = 0, points = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &pixels, &h);
  SDL_GetWindowSize(window_, &points, &h);
  return points > 0 && pixels > 0 ? static_cast<float>(pixels) / points : 1.0f;
}

void DesktopWindow::Render(const std::vector<ui::DrawItem>& items) {
  // Kept so that SaveCanvas reads the rectangle this frame was drawn to, even if the window has
  // been resized since.
  drawn_ = View();
  if (kept_->DrawChanges(items, drawn_, *layer_)) return;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, kLetterboxColor.r, kLetterboxColor.g, kLetterboxColor.b,
                         kLetterboxColor.a);
  SDL_RenderClear(renderer_);
  // While it is not known whether the back buffer keeps the frame, the layer may not be needed.
  layer_->Draw(items, drawn_, kept_->LayerKeeps());
  kept_->DrewWhole(items, drawn_);
}

// The caller owns the surface and must free it. `rect` is in drawable pixels, not window points.
SDL_Surface* DesktopWindow::ReadPixels(const SDL_Rect& rect) const {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, rect.w, rect.h, 24, SDL_PIXELFORMAT_RGB24);
  if (!surface) return nullptr;
  if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGB24, surface->pixels,
                           surface->pitch) != 0) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

bool DesktopWindow::SaveCanvas(const std::string& path, std::string& why) const {
  SDL_Surface* pixels = ReadPixels(drawn_.PixelRect());
  const bool saved = pixels && IMG_SavePNG(pixels, path.c_str()) == 0;
  if (!saved) why = SDL_GetError();
  if (pixels) SDL_FreeSurface(pixels);
  return saved;
}

void DesktopWindow::Present() {
  kept_->Presenting();
  SDL_RenderPresent(renderer_);
}

void DesktopWindow::ClearTextures() {
  kept_->Forget();
  layer_->Forget();
  drawing_->ClearTextures();
}

void DesktopWindow::ForgetStaticLayer() {
  layer_->Forget();
}

void DesktopWindow::ForgetShownFrame() {
  kept_->Forget();
}

}  // namespace tarn::sdl

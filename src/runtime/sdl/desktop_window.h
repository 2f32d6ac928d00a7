// The game's window: a resizable SDL window and renderer drawing at the full pixel size of the
// drawable (sharp on HiDPI screens), with the canvas letterboxed inside it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/sdl/canvas_view.h"
#include "runtime/sdl/draw_list_renderer.h"
#include "runtime/sdl/kept_frame.h"
#include "runtime/sdl/static_layer.h"
#include "runtime/ui/ui_system.h"

namespace tarn::sdl {

// The bars beside the canvas, and the canvas behind everything drawn on it.
inline constexpr SDL_Color kLetterboxColor{24, 24, 27, 255};
inline constexpr SDL_Color kCanvasColor{0, 0, 0, 255};

class DesktopWindow {
 public:
  DesktopWindow() = default;
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Needs SDL's video started. False, with the reason, when no window or renderer can be made.
  bool Open(const std::string& title, int width, int height, std::string& why);

  // Where the canvas is now; pixels per window point (mouse positions are in points).
  CanvasView View() const;
  float PixelsPerPoint() const;
  Uint32 WindowId() const { return SDL_GetWindowID(window_); }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  bool Vsync() const { return vsync_; }

  // Draws a frame (bars, canvas, the items) without showing it yet: only what changed since the
  // last when the back buffer keeps its pixels, else over a copy of what stayed the same.
  void Render(const std::vector<ui::DrawItem>& items);
  // The pixels of the frame drawn (call before Present); null on failure.
  SDL_Surface* ReadPixels(const SDL_Rect& rect) const;
  // Writes the canvas part of the frame drawn as a PNG.
  bool SaveCanvas(const std::string& path, std::string& why) const;
  void Present();
  // The renderer lost its textures.
  void ClearTextures();
  // The next frame is drawn whole.
  void ForgetStaticLayer();
  const StaticLayer& staticLayer() const { return *layer_; }
  // What the window shows is not known (uncovered, resized, reset): the next frame is drawn whole.
  void ForgetShownFrame();
  KeptFrame& keptFrame() { return *kept_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false;
  std::unique_ptr<DrawListRenderer> drawing_;
  std::unique_ptr<StaticLayer> layer_;
  std::unique_ptr<KeptFrame> kept_;
  CanvasView drawn_;
};

}  // namespace tarn::sdl

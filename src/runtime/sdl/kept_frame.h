// Frames that redraw only what changed. Some renderers keep the back buffer's pixels after a
// present (Mesa's OpenGL rasteriser does, and there every pixel drawn costs CPU); on those a frame
// need only redraw the rectangles where its draw list differs from the last one drawn, each with
// everything that reaches into it, cut to it. Whether the renderer keeps them is found out on the
// first frames: a pixel is changed just before a present and looked at before the next frame is
// drawn, twice; until both are seen, and for good once one is not, frames are drawn whole.
// On SDL's own software renderer a scaled copy cut by the clip rectangle samples other texels
// than the same copy drawn whole, so there a rectangle grows until it holds every sprite it
// touches, and past half the canvas the frame is drawn whole over the static layer.
#pragma once

#include <SDL_render.h>

#include <vector>

#include "runtime/sdl/canvas_view.h"
#include "runtime/sdl/draw_list_renderer.h"
#include "runtime/sdl/static_layer.h"
#include "runtime/ui/ui_system.h"

namespace tarn::sdl {

class KeptFrame {
 public:
  // Draws with `drawing`; behind everything the canvas is `background`.
  KeptFrame(SDL_Renderer* renderer, DrawListRenderer& drawing, SDL_Color background);

  // Draws over the last frame only what differs from it; false when the frame must be drawn whole.
  // Where the layer holds the start of the list, a rectangle copies that part of it instead of
  // drawing those items.
  bool DrawChanges(const std::vector<ui::DrawItem>& items, const CanvasView& view,
                   StaticLayer& layer);
  // What the frame drawn whole should have the layer keep (StaticLayer::Draw): nothing while it
  // is being found out; where the back buffer keeps the frame, only the run at the start that has
  // stayed the same through a second of frames (on SDL's own renderer, where keeping the layer
  // costs little more than drawing it, what stayed the same as before); elsewhere, what stayed
  // the same as before.
  size_t LayerKeeps() const;
  // The frame was drawn whole.
  void DrewWhole(const std::vector<ui::DrawItem>& items, const CanvasView& view);
  // Just before the frame is presented.
  void Presenting();
  // What the back buffer holds is not known: the next frame is drawn whole.
  void Forget() { valid_ = false; }
  // Draw every frame whole (for comparison).
  void Disable() { state_ = State::Drawn; }

  // Whether the renderer was seen to keep its pixels (for tests and benchmarks).
  bool Kept() const { return state_ == State::Kept; }
  // The rectangles the last frame redrew (for tests).
  const std::vector<SDL_Rect>& Redrawn() const { return redrawn_; }

 private:
  enum class State { Probing, Kept, Drawn };
  void LookAtProbe();
  void Remember(const std::vector<ui::DrawItem>& items, const CanvasView& view);

  SDL_Renderer* renderer_;
  DrawListRenderer& drawing_;
  SDL_Color background_;
  State state_ = State::Probing;
  int seen_ = 0;               // probes found as they were left
  bool probing_ = false;       // a probe pixel is in the back buffer
  SDL_Rect probe_{};           // where
  Uint32 probeValue_ = 0;      // and what it was changed to
  bool valid_ = false;         // last_ is what the back buffer holds
  bool wholeSprites_ = false;  // a redrawn rectangle may not cut a sprite
  std::vector<ui::DrawItem> last_;
  std::vector<SDL_Rect> lastReach_;
  CanvasView lastView_;
  std::vector<SDL_Rect> redrawn_;
  size_t lastPrefix_ = 0;  // the run at the start the last frame had in common with the one before
  int prefixFrames_ = 0;   // frames it has lasted
  size_t stillRun_ = 0;
};

}  // namespace tarn::sdl

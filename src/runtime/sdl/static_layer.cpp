/*
 * Draws a frame's items while reusing the pixels of the unchanged start of the list. Draw compares
 * the list with lastFrame_, copies the texture if its run still holds, draws the items that follow
 * and, when the still run has grown, reads the canvas back through Capture. kept_ ties it
 * together: zero means that the texture's content must not be used.
 */
#include "runtime/sdl/static_layer.h"

#include <algorithm>
#include <span>

namespace tarn::sdl {
namespace {

size_t CommonPrefix(const std::vector<ui::DrawItem>& a, const std::vector<ui::DrawItem>& b) {
  return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                             a.begin());
}

}  // namespace

StaticLayer::StaticLayer(SDL_Renderer* renderer, DrawListRenderer& drawing, SDL_Color background)
    : renderer_(renderer), drawing_(drawing), background_(background) {}

StaticLayer::~StaticLayer() {
  if (texture_) SDL_DestroyTexture(texture_);
}

void StaticLayer::Forget() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  kept_ = 0;
  lastFrame_.clear();
}

bool StaticLayer::Capture(const SDL_Rect& canvas) {
  if (!texture_ || !SDL_RectEquals(&canvas, &textureRect_)) {
    if (texture_) SDL_DestroyTexture(texture_);
    // Streaming access is what allows the lock below. Without blending and with nearest scaling, a
    // copy puts back the exact pixels.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 canvas.w, canvas.h);
    if (!texture_) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureRect_ = canvas;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  const bool read =
      SDL_RenderReadPixels(renderer_, &canvas, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
  SDL_UnlockTexture(texture_);
  return read;
}

// Nonzero just when items begins with the whole kept run and the canvas has not moved or changed
// size; CopyPart relies on that.
size_t StaticLayer::Holds(const std::vector<ui::DrawItem>& items, const CanvasView& view) const {
  const SDL_Rect canvas = view.PixelRect();
  return kept_ > 0 && SDL_RectEquals(&canvas, &textureRect_) &&
                 CommonPrefix(items, lastFrame_) >= kept_
             ? kept_
             : 0;
}

void StaticLayer::CopyPart(const SDL_Rect& part) {
  // The texture starts at the canvas corner, not the window's: with the canvas at x 100, window
  // pixel 130 is texture pixel 30.
  const SDL_Rect from{part.x - textureRect_.x, part.y - textureRect_.y, part.w, part.h};
  SDL_RenderCopy(renderer_, texture_, &from, &part);
}

// Say 10 items whose first 8 stay the same. Frame one draws all; frame two draws 8, captures them
// and draws 2; frame three copies the texture and draws 2. A keep other than kSameAsBefore must
// not exceed the number of items.
void StaticLayer::Draw(const std::vector<ui::DrawItem>& items, const CanvasView& view,
                       size_t keep) {
  if (keep == 0) Forget();
  const SDL_Rect canvas = view.PixelRect();
  // What stayed the same since the last frame will likely stay so for the next few.
  const size_t same = CommonPrefix(items, lastFrame_);
  const size_t still = keep == kSameAsBefore ? same : keep;
  // The texture holds the start of the last frame; what of it is unchanged is still of use.
  if (kept_ > same || kept_ > still || !SDL_RectEquals(&canvas, &textureRect_)) kept_ = 0;
  size_t drawn = kept_;
  if (drawn > 0) {
    SDL_RenderCopy(renderer_, texture_, nullptr, &canvas);
  } else {
    SDL_SetRenderDrawColor(renderer_, background_.r, background_.g, background_.b, 255);
    SDL_RenderFillRect(renderer_, &canvas);
  }
  if (still > drawn) {
    drawing_.Draw(std::span(items).subspan(drawn, still - drawn), view);
    drawn = still;
    // Captured before the remaining items are drawn, or they would end up in the texture. A failed
    // read leaves 0, and the next frame draws from the background up.
    kept_ = Capture(canvas) ? still : 0;
  }
  drawing_.Draw(std::span(items).subspan(drawn), view);
  drawing_.EndFrame();
  if (keep != 0) lastFrame_ = items;
}

}  // namespace tarn::sdl

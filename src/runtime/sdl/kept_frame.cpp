#include "runtime/sdl/kept_frame.h"

#include <algorithm>
#include <span>

namespace tarn::sdl {
namespace {

// More rectangles than this cost more in drawing passes than their gaps save.
constexpr size_t kMostRectangles = 8;
// A run at the start of the list that lasts this many frames is worth a whole frame and a read
// back to keep in the layer (an animation that ends sooner is not), if it has this many items.
constexpr int kStillFrames = 60;
constexpr size_t kLeastKept = 8;

bool SameView(const CanvasView& a, const CanvasView& b) {
  return a.scale == b.scale && a.left == b.left && a.top == b.top && a.width == b.width &&
         a.height == b.height && a.drawableWidth == b.drawableWidth &&
         a.drawableHeight == b.drawableHeight;
}

bool ReadPixel(SDL_Renderer* renderer, const SDL_Rect& at, Uint32& value) {
  return SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_ARGB8888, &value, 4) == 0;
}

long long Area(const SDL_Rect& r) {
  return static_cast<long long>(r.w) * r.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect both;
  SDL_UnionRect(&a, &b, &both);
  return both;
}

// Overlapping rectangles become one; beyond the most worth drawing, the pair whose union adds the
// least area is joined.
void Coalesce(std::vector<SDL_Rect>& rects) {
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i)
      for (size_t j = i + 1; j < rects.size() && !joined; ++j)
        if (SDL_HasIntersection(&rects[i], &rects[j])) {
          rects[i] = Union(rects[i], rects[j]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
  }
  while (rects.size() > kMostRectangles) {
    size_t bestI = 0, bestJ = 1;
    long long least = -1;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const long long grows = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
        if (least < 0 || grows < least) least = grows, bestI = i, bestJ = j;
      }
    rects[bestI] = Union(rects[bestI], rects[bestJ]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
    Coalesce(rects);  // the union may now overlap others
  }
}

// Grows the rectangles until none cuts a sprite drawn above the layer's `held` items.
void TakeInWholeSprites(const std::vector<ui::DrawItem>& items, const std::vector<SDL_Rect>& reach,
                        size_t held, const SDL_Rect& canvas, std::vector<SDL_Rect>& dirty) {
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = held; i < items.size(); ++i) {
      if (items[i].kind != ui::DrawItem::Kind::Sprite) continue;
      SDL_Rect sprite;
      if (!SDL_IntersectRect(&reach[i], &canvas, &sprite)) continue;
      for (SDL_Rect& r : dirty) {
        const SDL_Rect both = Union(r, sprite);
        if (!SDL_HasIntersection(&r, &sprite) || SDL_RectEquals(&r, &both)) continue;
        r = both;
        grew = true;
      }
    }
    if (grew) Coalesce(dirty);
  }
}

}  // namespace

KeptFrame::KeptFrame(SDL_Renderer* renderer, DrawListRenderer& drawing, SDL_Color background)
    : renderer_(renderer), drawing_(drawing), background_(background) {
  SDL_RendererInfo info;
  wholeSprites_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

size_t KeptFrame::LayerKeeps() const {
  switch (state_) {
    case State::Probing:
      return 0;
    case State::Kept:
      return wholeSprites_ ? StaticLayer::kSameAsBefore : stillRun_;
    case State::Drawn:
      break;
  }
  return StaticLayer::kSameAsBefore;
}

void KeptFrame::LookAtProbe() {
  if (!probing_) return;
  probing_ = false;
  if (!valid_) return;  // the window was uncovered or resized since: no verdict
  Uint32 now = 0;
  if (!ReadPixel(renderer_, probe_, now) || now != probeValue_)
    state_ = State::Drawn;
  else if (++seen_ >= 2)
    state_ = State::Kept;
}

void KeptFrame::Presenting() {
  if (state_ != State::Probing || !valid_) return;
  const SDL_Rect canvas = lastView_.PixelRect();
  probe_ = {canvas.x + canvas.w / 2, canvas.y + canvas.h / 2, 1, 1};
  Uint32 drawn = 0;
  if (!ReadPixel(renderer_, probe_, drawn)) {
    state_ = State::Drawn;
    return;
  }
  // One step off in each channel: invisible for the sixtieth of a second it shows.
  const Uint32 changed = drawn ^ 0x00010101;
  // Opaque, blended as everything else is drawn: no renderer state of its own to set up.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, (changed >> 16) & 0xFF, (changed >> 8) & 0xFF, changed & 0xFF,
                         255);
  SDL_RenderFillRect(renderer_, &probe_);
  // What the buffer made of it, in case it holds fewer bits than eight a channel.
  if (!ReadPixel(renderer_, probe_, probeValue_) || probeValue_ == drawn) {
    state_ = State::Drawn;
    return;
  }
  probing_ = true;
}

void KeptFrame::Remember(const std::vector<ui::DrawItem>& items, const CanvasView& view) {
  last_ = items;
  lastView_ = view;
  valid_ = true;
}

void KeptFrame::DrewWhole(const std::vector<ui::DrawItem>& items, const CanvasView& view) {
  redrawn_.assign(1, view.PixelRect());
  if (state_ == State::Drawn) return;
  lastReach_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) lastReach_[i] = drawing_.Reach(items[i], view);
  Remember(items, view);
}

bool KeptFrame::DrawChanges(const std::vector<ui::DrawItem>& items, const CanvasView& view,
                            StaticLayer& layer) {
  const bool probed = probing_ && valid_;
  LookAtProbe();
  stillRun_ = 0;
  if (state_ != State::Kept || !valid_ || !SameView(view, lastView_)) return false;

  // Items are matched from both ends; between, those at the same place if the counts agree.
  // Where an item differs, both its old and its new reach are redrawn.
  const size_t n = items.size(), m = last_.size();
  const size_t prefix = static_cast<size_t>(
      std::mismatch(items.begin(), items.end(), last_.begin(), last_.end()).first - items.begin());
  size_t suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix &&
         items[n - 1 - suffix] == last_[m - 1 - suffix])
    ++suffix;
  prefixFrames_ = prefix == lastPrefix_ ? prefixFrames_ + 1 : 0;
  lastPrefix_ = prefix;
  const size_t held = layer.Holds(items, view);
  if (held < prefix && prefix >= kLeastKept && prefixFrames_ >= kStillFrames) {
    stillRun_ = prefix;
    prefixFrames_ = 0;
    return false;
  }
  const SDL_Rect canvas = view.PixelRect();
  std::vector<SDL_Rect> reach(n), dirty;
  auto redraw = [&](const SDL_Rect& r) {
    SDL_Rect cut;
    if (SDL_IntersectRect(&r, &canvas, &cut)) dirty.push_back(cut);
  };
  std::copy_n(lastReach_.begin(), prefix, reach.begin());
  std::copy_n(lastReach_.end() - static_cast<std::ptrdiff_t>(suffix), suffix,
              reach.end() - static_cast<std::ptrdiff_t>(suffix));
  for (size_t i = prefix; i < n - suffix; ++i) {
    if (n == m && items[i] == last_[i]) {
      reach[i] = lastReach_[i];
      continue;
    }
    reach[i] = drawing_.Reach(items[i], view);
    redraw(reach[i]);
    if (n == m) redraw(lastReach_[i]);
  }
  if (n != m)
    for (size_t j = prefix; j < m - suffix; ++j) redraw(lastReach_[j]);
  if (probed) redraw(probe_);
  Coalesce(dirty);
  if (wholeSprites_) {
    TakeInWholeSprites(items, reach, held, canvas, dirty);
    // Past half the canvas, a frame drawn whole over the layer costs less.
    long long area = 0;
    for (const SDL_Rect& r : dirty) area += Area(r);
    if (2 * area > Area(canvas)) return false;
  }

  const std::span<const ui::DrawItem> above = std::span(items).subspan(held);
  const std::span<const SDL_Rect> aboveReach = std::span(reach).subspan(held);
  for (const SDL_Rect& r : dirty) {
    SDL_RenderSetClipRect(renderer_, &r);
    if (held > 0) {
      layer.CopyPart(r);
    } else {
      SDL_SetRenderDrawColor(renderer_, background_.r, background_.g, background_.b, 255);
      SDL_RenderFillRect(renderer_, &r);
    }
    drawing_.DrawWithin(above, aboveReach, r, view);
  }
  drawing_.EndFrame();
  redrawn_ = std::move(dirty);
  lastReach_ = std::move(reach);
  Remember(items, view);
  return true;
}

}  // namespace tarn::sdl

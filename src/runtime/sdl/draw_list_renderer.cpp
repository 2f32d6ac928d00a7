/*
 * Turns a draw list into SDL calls, in list order so that later items cover earlier ones. Shapes
 * and sprites gather as triangles in mesh_ until the texture or the clip changes, a label comes,
 * or the list ends; Flush then draws them. Draw and DrawWithin share DrawItems, the second
 * narrowing each clip to a given rectangle through within_. Reach measures an item with the same
 * geometry helpers that draw it, which supplies the rectangles DrawWithin uses to skip items.
 */
#include "runtime/sdl/draw_list_renderer.h"

#include <algorithm>
#include <cmath>

namespace tarn::sdl {
namespace {

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The size may be negative, which marks a mirrored sprite, so the box uses its absolute value. A
// size of (-40, 20) at scale 2 gives a box 80 by 40 pixels, starting 40 left of the centre and 20
// above it.
SDL_FRect PixelBox(const ui::DrawItem& item, const CanvasView& view) {
  const SDL_FPoint centre = view.ToPixels(item.center);
  const float w = std::fabs(item.size.x) * view.scale, h = std::fabs(item.size.y) * view.scale;
  return {centre.x - w / 2, centre.y - h / 2, w, h};
}

SDL_Rect ClipOf(const ui::DrawItem& item, const CanvasView& view) {
  return item.clipped ? view.PixelRect(item.clipMin, item.clipMax) : view.PixelRect();
}

// The fill direction counts only for the Filled type; an item of another type is drawn whole
// whatever its direction says.
FillShape ShapeOf(const ui::DrawItem& item) {
  if (item.fillType != UISprite::Type::Filled) return FillShape::Whole;
  switch (item.fillDirection) {
    case UISprite::FillDirection::Radial360:
      return FillShape::Radial360;
    case UISprite::FillDirection::Horizontal:
      return FillShape::Horizontal;
    case UISprite::FillDirection::Vertical:
      return FillShape::Vertical;
  }
  return FillShape::Whole;
}

}  // namespace

DrawListRenderer::DrawListRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), sprites_(renderer), text_(renderer) {}

// meshTexture_ may still hold a destroyed texture after this; DrawItems sets it to null before it
// batches anything.
void DrawListRenderer::ClearTextures() {
  mesh_.Clear();
  sprites_.Clear();
  text_.ClearTextures();
}

void DrawListRenderer::Flush() {
  if (!mesh_.Empty())
    SDL_RenderGeometry(renderer_, meshTexture_, mesh_.vertices.data(),
                       static_cast<int>(mesh_.vertices.size()), mesh_.indices.data(),
                       static_cast<int>(mesh_.indices.size()));
  mesh_.Clear();
}

// Call this before adding triangles to mesh_: those already waiting belong to the previous texture
// and must be drawn with it. Null stands for plain coloured shapes.
void DrawListRenderer::Batch(SDL_Texture* texture) {
  if (texture != meshTexture_) Flush();
  meshTexture_ = texture;
}

void DrawListRenderer::Clip(const ui::DrawItem& item, const CanvasView& view, bool& visible) {
  SDL_Rect clip = ClipOf(item, view);
  if (within_) SDL_IntersectRect(&clip, within_, &clip);
  visible = clip.w > 0 && clip.h > 0;
  // An invisible item leaves the clip and the waiting batch alone, so the shapes on either side of
  // it can still be drawn together.
  if (!visible || SameRect(clip, clip_)) return;
  // The waiting triangles were added under the old clip, so they are drawn before it changes.
  Flush();
  clip_ = clip;
  SDL_RenderSetClipRect(renderer_, &clip_);
}

// Takes the mesh as a parameter so that Reach can build the same triangles in scratch_ without
// disturbing the batch in mesh_.
void DrawListRenderer::AddShape(Mesh& mesh, const ui::DrawItem& item, const CanvasView& view) {
  if (item.kind == ui::DrawItem::Kind::Rect)
    AddRoundedRect(mesh, PixelBox(item, view), item.cornerRadius * view.scale,
                   ToSdlColor(item.color));
  else
    AddLine(mesh, view.ToPixels(item.lineStart), view.ToPixels(item.lineEnd),
            item.lineWidth * view.scale, ToSdlColor(item.color));
}

void DrawListRenderer::AddSpriteItem(const ui::DrawItem& item, const CanvasView& view) {
  SpriteQuad quad;
  quad.rect = PixelBox(item, view);
  quad.mirrorX = item.size.x < 0;
  quad.mirrorY = item.size.y < 0;
  quad.shape = ShapeOf(item);
  quad.amount = item.fillAmount;
  // Less than a twentieth of a pixel wide or tall: skipped before a texture is requested for it. A
  // width of 0.02 at scale 2 is 0.04 pixels, so it is dropped.
  if (quad.rect.w < 0.05f || quad.rect.h < 0.05f) return;
  SDL_Texture* texture = sprites_.Get(item.spritePath, quad.rect.w, quad.rect.h);
  if (!texture) return;
  Batch(texture);
  AddSprite(mesh_, quad, ToSdlColor(item.color));
}

void DrawListRenderer::Draw(std::span<const ui::DrawItem> items, const CanvasView& view) {
  DrawItems(items, {}, view);
}

void DrawListRenderer::DrawWithin(std::span<const ui::DrawItem> items,
                                  std::span<const SDL_Rect> reaches, const SDL_Rect& within,
                                  const CanvasView& view) {
  // Points at the caller's rectangle for this call only; it is reset below so that a later Draw is
  // not cut to it.
  within_ = &within;
  DrawItems(items, reaches, view);
  within_ = nullptr;
}

void DrawListRenderer::DrawItems(std::span<const ui::DrawItem> items,
                                 std::span<const SDL_Rect> reaches, const CanvasView& view) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Other code may have changed the renderer's clip since the last call, so clip_ and the renderer
  // are set to the same start. Clip relies on them agreeing when it skips an unchanged rectangle.
  clip_ = view.PixelRect();
  if (within_) SDL_IntersectRect(&clip_, within_, &clip_);
  SDL_RenderSetClipRect(renderer_, &clip_);
  meshTexture_ = nullptr;
  for (size_t i = 0; i < items.size(); ++i) {
    const ui::DrawItem& item = items[i];
    // `reaches` is read only when within_ is set, which lets Draw pass an empty span; DrawWithin
    // needs one entry for each item.
    if (within_ && !SDL_HasIntersection(&reaches[i], within_)) continue;
    bool visible = false;
    Clip(item, view, visible);
    if (!visible) continue;
    switch (item.kind) {
      case ui::DrawItem::Kind::Rect:
      case ui::DrawItem::Kind::Line:
        Batch(nullptr);
        AddShape(mesh_, item, view);
        break;
      case ui::DrawItem::Kind::Sprite:
        AddSpriteItem(item, view);
        break;
      case ui::DrawItem::Kind::Label:
        // Text is drawn directly rather than through mesh_, so shapes listed before the label must
        // go out first or they would cover it.
        Flush();
        text_.Draw(item, view);
        break;
    }
  }
  Flush();
  SDL_RenderSetClipRect(renderer_, nullptr);
}

SDL_Rect DrawListRenderer::Reach(const ui::DrawItem& item, const CanvasView& view) {
  SDL_FRect box{};
  switch (item.kind) {
    case ui::DrawItem::Kind::Rect:
    case ui::DrawItem::Kind::Line: {
      scratch_.Clear();
      AddShape(scratch_, item, view);
      if (scratch_.vertices.empty()) return {};
      float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
      for (const SDL_Vertex& v : scratch_.vertices) {
        left = std::min(left, v.position.x);
        top = std::min(top, v.position.y);
        right = std::max(right, v.position.x);
        bottom = std::max(bottom, v.position.y);
      }
      box = {left, top, right - left, bottom - top};
      break;
    }
    case ui::DrawItem::Kind::Sprite:
      // The fill amount is ignored: a half-filled sprite still counts with its whole box.
      box = PixelBox(item, view);
      break;
    case ui::DrawItem::Kind::Label: {
      const SDL_Rect text = text_.Reach(item, view);
      box = {static_cast<float>(text.x), static_cast<float>(text.y), static_cast<float>(text.w),
             static_cast<float>(text.h)};
      break;
    }
  }
  if (box.w <= 0 || box.h <= 0) return {};
  // Whole pixels around it, and one more: a pixel is drawn when its centre is covered.
  const int x = static_cast<int>(std::floor(box.x)) - 1,
            y = static_cast<int>(std::floor(box.y)) - 1;
  // A box from 10.3 to 15.7 gives x = 9 and a right edge of 17, so a width of 8: pixels 9 to 16.
  const SDL_Rect reach{x, y, static_cast<int>(std::ceil(box.x + box.w)) + 1 - x,
                       static_cast<int>(std::ceil(box.y + box.h)) + 1 - y};
  const SDL_Rect clip = ClipOf(item, view);
  SDL_Rect cut{};
  return SDL_IntersectRect(&reach, &clip, &cut) ? cut : SDL_Rect{};
}

void DrawListRenderer::EndFrame() {
  text_.EndFrame();
}

}  // namespace tarn::sdl

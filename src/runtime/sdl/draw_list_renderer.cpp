#include "runtime/sdl/draw_list_renderer.h"

#include <cmath>

namespace tarn::sdl {
namespace {

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

SDL_FRect PixelBox(const ui::DrawItem& item, const CanvasView& view) {
  const SDL_FPoint centre = view.ToPixels(item.center);
  const float w = std::fabs(item.size.x) * view.scale, h = std::fabs(item.size.y) * view.scale;
  return {centre.x - w / 2, centre.y - h / 2, w, h};
}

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

void DrawListRenderer::Batch(SDL_Texture* texture) {
  if (texture != meshTexture_) Flush();
  meshTexture_ = texture;
}

void DrawListRenderer::Clip(const ui::DrawItem& item, const CanvasView& view, bool& visible) {
  const SDL_Rect clip =
      item.clipped ? view.PixelRect(item.clipMin, item.clipMax) : view.PixelRect();
  visible = clip.w > 0 && clip.h > 0;
  if (!visible || SameRect(clip, clip_)) return;
  Flush();
  clip_ = clip;
  SDL_RenderSetClipRect(renderer_, &clip_);
}

void DrawListRenderer::AddSpriteItem(const ui::DrawItem& item, const CanvasView& view) {
  SpriteQuad quad;
  quad.rect = PixelBox(item, view);
  quad.mirrorX = item.size.x < 0;
  quad.mirrorY = item.size.y < 0;
  quad.shape = ShapeOf(item);
  quad.amount = item.fillAmount;
  if (quad.rect.w < 0.05f || quad.rect.h < 0.05f) return;
  SDL_Texture* texture = sprites_.Get(item.spritePath, quad.rect.w, quad.rect.h);
  if (!texture) return;
  Batch(texture);
  AddSprite(mesh_, quad, ToSdlColor(item.color));
}

void DrawListRenderer::Draw(std::span<const ui::DrawItem> items, const CanvasView& view) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  clip_ = view.PixelRect();
  SDL_RenderSetClipRect(renderer_, &clip_);
  meshTexture_ = nullptr;
  for (const ui::DrawItem& item : items) {
    bool visible = false;
    Clip(item, view, visible);
    if (!visible) continue;
    switch (item.kind) {
      case ui::DrawItem::Kind::Rect:
        Batch(nullptr);
        AddRoundedRect(mesh_, PixelBox(item, view), item.cornerRadius * view.scale,
                       ToSdlColor(item.color));
        break;
      case ui::DrawItem::Kind::Line:
        Batch(nullptr);
        AddLine(mesh_, view.ToPixels(item.lineStart), view.ToPixels(item.lineEnd),
                item.lineWidth * view.scale, ToSdlColor(item.color));
        break;
      case ui::DrawItem::Kind::Sprite:
        AddSpriteItem(item, view);
        break;
      case ui::DrawItem::Kind::Label:
        Flush();
        text_.Draw(item, view);
        break;
    }
  }
  Flush();
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void DrawListRenderer::EndFrame() {
  text_.EndFrame();
}

}  // namespace tarn::sdl

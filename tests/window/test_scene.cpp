/*
 * Builds one still scene holding a sample of the things a window can draw: plain, translucent and
 * partly filled sprites, labels, a line, a clipped panel and markers in the corners. Places, sizes
 * and colours come largely from shared constants, so a check on the picture can work out where to
 * look from the same numbers. Registering the scene only stores its builder; the objects are made
 * when the scene is started. The resource roots have to point at the fixtures for the sprite names
 * to be found there.
 */
#include "test_scene.h"

#include "runtime/engine/services.h"

namespace tarn::test {
namespace {

// The position is the sprite's centre, relative to the parent when there is one. The sprite
// belongs to its object; the pointer is for further settings.
UISprite* AddSprite(const std::string& name, const std::string& sprite, Vector2 at, Vector2 size,
                    Color color, int depth, GameObject* parent = nullptr) {
  GameObject* o = CreateObject(name, parent);
  o->transform.localPosition = {at.x, at.y, 0};
  auto* s = o->AddComponent<UISprite>();
  s->spriteName = sprite;
  s->SetSize(size.x, size.y);
  s->color = color;
  s->depth = depth;
  return s;
}

// Labels share depth 5, above the sprites of depth 0 to 3.
UILabel* AddLabel(const std::string& name, const std::string& text, Vector2 at, Vector2 size,
                  float fontSize) {
  GameObject* o = CreateObject(name);
  o->transform.localPosition = {at.x, at.y, 0};
  auto* l = o->AddComponent<UILabel>();
  l->text = text;
  l->SetSize(size.x, size.y);
  l->fontSize = fontSize;
  l->color = kTitleColor;
  l->depth = 5;
  return l;
}

void Build() {
  AddSprite("Background", "white", {0, 0}, {kCanvasWidth, kCanvasHeight}, kBackground, 0);
  AddSprite("Swatch", "swatch", kSwatchAt, {kSwatchSize, kSwatchSize}, Color::White(), 1);
  AddSprite("Glass", "white", kGlassAt, {160, 160}, kGlass, 1);

  UILabel* title = AddLabel("Title", "Tarn", kTitleAt, kTitleSize, 120);
  title->bold = true;
  title->shadow = true;
  UILabel* left = AddLabel("LeftLabel", "ab", kLeftLabelAt, kLeftLabelSize, 60);
  left->alignment = UILabel::Alignment::Left;

  GameObject* line = CreateObject("Line");
  auto* stroke = line->AddComponent<LineRenderer>();
  stroke->start = {kLineFrom.x, kLineFrom.y, 0};
  stroke->end = {kLineTo.x, kLineTo.y, 0};
  stroke->lineWidth = kLineWidth;
  stroke->depth = 2;

  UISprite* radial = AddSprite("Radial", "white", kRadialAt, {200, 200}, kRadialColor, 1);
  radial->type = UISprite::Type::Filled;
  radial->fillDirection = UISprite::FillDirection::Radial360;
  radial->fillAmount = 0.25f;
  UISprite* bar = AddSprite("Bar", "white", kBarAt, {200, 100}, kFillBarColor, 1);
  bar->type = UISprite::Type::Filled;
  bar->fillDirection = UISprite::FillDirection::Horizontal;
  bar->fillAmount = 0.5f;

  GameObject* window = CreateObject("ClipWindow");
  window->transform.localPosition = {kClipAt.x, kClipAt.y, 0};
  auto* panel = window->AddComponent<UIPanel>();
  panel->depth = 1;
  panel->clipping = true;
  panel->clipSize = kClipSize;
  AddSprite("Clipped", "white", {0, 0}, {400, 100}, kClippedColor, 0, window);

  // Half the canvas less half a marker puts each marker's outer edges exactly on the canvas edges.
  // With y pointing up, the order is top left, top right, bottom left, bottom right.
  const float cx = kCanvasWidth / 2 - kCornerSize / 2, cy = kCanvasHeight / 2 - kCornerSize / 2;
  int corner = 0;
  for (Vector2 at : {Vector2{-cx, cy}, Vector2{cx, cy}, Vector2{-cx, -cy}, Vector2{cx, -cy}})
    AddSprite("Corner" + std::to_string(corner++), "white", at, {kCornerSize, kCornerSize},
              kCornerColor, 3);

  // Both sit in the middle at the highest depth, so anything drawn in their place would cover the
  // rest.
  AddSprite("Missing", "no_such_sprite", {0, 0}, {100, 100}, Color::White(), 9);
  AddSprite("Broken", "broken", {0, 0}, {100, 100}, Color::White(), 9);
}

}  // namespace

void UseWindowFixtures() {
  engine::SetResourceRoots({TARN_WINDOW_FIXTURES});
}

void RegisterWindowTestScene(std::function<void()> extend) {
  // The callback is copied into the builder, so it may outlive the caller's own. It runs after
  // Build, when the standard objects exist, and may be empty.
  RegisterScene(kWindowTestScene, [extend] {
    Build();
    if (extend) extend();
  });
}

}  // namespace tarn::test

/*
 * Turns a name, a position and a few looks into a scene object with its components set. Every
 * helper goes through Place, and sized sprites, buttons and backdrops go through AddSprite too, so
 * a change in either reaches many screens. Size is written to the widget and only the position to
 * the transform, so children are not scaled along with their parent's sprite.
 */
#include "scenes/widgets.h"

namespace tarn::scenes {

GameObject* Place(GameObject* parent, std::string name, Vector3 at) {
  GameObject* o = CreateObject(std::move(name), parent);
  o->transform.localPosition = at;
  return o;
}

UISprite* AddSprite(GameObject* parent, std::string name, std::string sprite, Vector3 at, int depth,
                    float scale) {
  GameObject* o = Place(parent, std::move(name), at);
  auto* s = o->AddComponent<UISprite>();
  s->spriteName = std::move(sprite);
  s->depth = depth;
  // The sprite name must be set first, since the natural size comes from it, and the scale must
  // come after, since it multiplies that size: 200 x 100 at 0.75 becomes 150 x 75.
  s->MakePixelPerfect();
  s->SetSize(s->width * scale, s->height * scale);
  return s;
}

UISprite* AddSizedSprite(GameObject* parent, std::string name, std::string sprite, Vector3 at,
                         int depth, Vector2 size) {
  UISprite* s = AddSprite(parent, std::move(name), std::move(sprite), at, depth);
  s->SetSize(size.x, size.y);
  return s;
}

UILabel* AddLabel(GameObject* parent, std::string name, std::string text, Vector3 at, int depth,
                  float fontSize, Color color, Vector2 box, bool bold) {
  GameObject* o = Place(parent, std::move(name), at);
  auto* l = o->AddComponent<UILabel>();
  l->text = std::move(text);
  l->depth = depth;
  l->fontSize = fontSize;
  l->color = color;
  l->bold = bold;
  l->SetSize(box.x, box.y);
  return l;
}

UIButton* AddButton(GameObject* parent, std::string name, std::string sprite, Vector3 at, int depth,
                    float scale) {
  UISprite* s = AddSprite(parent, std::move(name), std::move(sprite), at, depth, scale);
  auto* area = s->gameObject()->AddComponent<BoxCollider>();
  // The tap area copies the scaled size once. Code that resizes the sprite later has to resize the
  // collider as well.
  area->size = {s->width, s->height};
  return s->gameObject()->AddComponent<UIButton>();
}

GameObject* AddPanel(GameObject* parent, std::string name, int depth, Vector3 at) {
  GameObject* o = Place(parent, std::move(name), at);
  o->AddComponent<UIPanel>()->depth = depth;
  return o;
}

UISprite* AddBackdrop(GameObject* parent, std::string name, int depth, float alpha) {
  UISprite* dim = AddSizedSprite(parent, std::move(name), "overlay_dim", {}, depth,
                                 {kCanvasWidth, kCanvasHeight});
  dim->color.a = alpha;
  // The collider does not depend on the alpha, so even a very faint backdrop keeps taps from what
  // lies below.
  dim->gameObject()->AddComponent<BoxCollider>()->size = {kCanvasWidth, kCanvasHeight};
  return dim;
}

}  // namespace tarn::scenes

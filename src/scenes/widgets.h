// Small helpers the scene builders lay their screens out with: sprites, labels, buttons and
// panels placed on the 720 x 1280 canvas, and the palette of the art.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn::scenes {

namespace palette {
inline constexpr Color kCream{1.0f, 0.953f, 0.859f, 1};        // #FFF3DB
inline constexpr Color kInk{0.071f, 0.188f, 0.220f, 1};        // #123038
inline constexpr Color kGold{0.886f, 0.690f, 0.290f, 1};       // #E2B04A
inline constexpr Color kGoldLight{0.969f, 0.851f, 0.541f, 1};  // #F7D98A
inline constexpr Color kAmber{0.953f, 0.773f, 0.396f, 1};      // #F3C565, near side
inline constexpr Color kIndigo{0.302f, 0.337f, 0.753f, 1};     // #4D56C0, far side
inline constexpr Color kTeal{0.122f, 0.478f, 0.502f, 1};       // #1F7A80
}  // namespace palette

// A new object at a local position.
GameObject* Place(GameObject* parent, std::string name, Vector3 at = {});
// A sprite at its natural size times scale.
UISprite* AddSprite(GameObject* parent, std::string name, std::string sprite, Vector3 at, int depth,
                    float scale = 1);
// A sprite stretched to a size.
UISprite* AddSizedSprite(GameObject* parent, std::string name, std::string sprite, Vector3 at,
                         int depth, Vector2 size);
UILabel* AddLabel(GameObject* parent, std::string name, std::string text, Vector3 at, int depth,
                  float fontSize, Color color, Vector2 box = {600, 60}, bool bold = false);
// A sprite that takes taps.
UIButton* AddButton(GameObject* parent, std::string name, std::string sprite, Vector3 at, int depth,
                    float scale = 1);
// A draw layer over the ones below it.
GameObject* AddPanel(GameObject* parent, std::string name, int depth, Vector3 at = {});
// A dimmed full-screen backdrop that swallows the taps around a panel.
UISprite* AddBackdrop(GameObject* parent, std::string name, int depth, float alpha = 0.75f);
// Tweens that a builder sets up to be played later are made idle.
template <class T>
T* AddIdleTween(GameObject* object) {
  T* tween = object->AddComponent<T>();
  tween->SetEnabled(false);
  return tween;
}

}  // namespace tarn::scenes

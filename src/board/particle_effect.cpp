/*
 * Creates a ring of sprite children at the start, then places and fades them in every LateUpdate
 * from one shared age, until the lifetime is reached and the whole object is destroyed. The
 * sorting component only writes the effect's depth; since that is copied to the sprites again each
 * frame, it may start before or after the effect.
 */
#include "board/particle_effect.h"

#include <cmath>
#include <numbers>

#include "board/multiple_kill_script.h"

namespace tarn {

void ParticleEffect::Start() {
  for (int i = 0; i < count; ++i) {
    GameObject* o = CreateObject("spark", gameObject());
    auto* sprite = o->AddComponent<UISprite>();
    sprite->spriteName = spriteName;
    sprite->color = color;
    sprite->depth = depth;
    sprite->SetSize(i % 2 ? 22.0f : 30.0f, i % 2 ? 22.0f : 30.0f);
    sparks_.emplace_back(sprite);
  }
}

void ParticleEffect::LateUpdate() {
  age_ += Time::deltaTime();
  const float t = std::min(age_ / lifetime, 1.0f);
  // Evenly spread, every other spark a little slower, easing out as they fade.
  for (size_t i = 0; i < sparks_.size(); ++i) {
    UISprite* sprite = sparks_[i].get();
    if (!sprite) continue;
    const float angle =
        2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sparks_.size());
    // The factor t * (1 - t / 2) ends at one half: with the defaults even sparks travel 170 * 0.6
    // * 0.5 = 51 units, odd ones 35.7.
    const float reach = speed * lifetime * (i % 2 ? 0.7f : 1.0f) * t * (1 - t / 2);
    sprite->transform().localPosition = {std::cos(angle) * reach, std::sin(angle) * reach, 0};
    sprite->color.a = color.a * (1 - t);
    sprite->depth = depth;
  }
  if (age_ >= lifetime) Destroy(gameObject());
}

void ParticleSortLayerScript::Start() {
  if (auto* own = GetComponent<ParticleEffect>()) own->depth = kForegroundLayer + 10;
  for (ParticleEffect* effect : gameObject()->GetComponentsInChildren<ParticleEffect>(true))
    effect->depth = kForegroundLayer + iSortingOrder;
}

}  // namespace tarn

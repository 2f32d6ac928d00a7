// A burst of sparks flying out from the object's centre and fading: the effect of a capture.
// ParticleSortLayerScript puts such effects into the foreground drawing layer.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class ParticleEffect : public Component {
 public:
  std::string spriteName = "spark";
  Color color = Color::White();
  int count = 10;
  float speed = 170;      // units per second at the start; the sparks slow down as they fade
  float lifetime = 0.6f;  // seconds; then the effect removes its object
  int depth = 0;          // the drawing depth of its sparks

  void Start() override;
  void LateUpdate() override;

 private:
  std::vector<Ref<UISprite>> sparks_;
  float age_ = 0;
};

class ParticleSortLayerScript : public Component {
 public:
  int32_t iSortingOrder = 10;

  void Start() override;
};

// The template a capture's sparks are made from.
inline constexpr const char* kCaptureSparks = "CaptureSparks";

}  // namespace tarn

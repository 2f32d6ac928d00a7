// Sounds its object's audio source while the object is active (the timer's ticking), and stops
// it when the object is hidden.
#pragma once

#include "platform/audio.h"
#include "platform/engine.h"

namespace tarn {

class PlayWhileActive : public Component {
 public:
  void OnEnable() override {
    if (auto* source = GetComponent<AudioSource>(); source && !source->isPlaying()) source->Play();
  }
  void OnDisable() override {
    if (auto* source = GetComponent<AudioSource>()) source->Stop();
  }
};

}  // namespace tarn

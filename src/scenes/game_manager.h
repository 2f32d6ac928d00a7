// The long-lived "GameManager": the home of the online-play banner, which comes with online play.
// Until then it only keeps its place across scenes.
#pragma once

#include "platform/engine.h"

namespace tarn {

class GameManager : public Component {
 public:
  void Awake() override { DontDestroyOnLoad(gameObject()); }
};

}  // namespace tarn

// The draw list last shown on a screen, so that a backend draws and shows a frame only when it
// looks different: a tween that changes nothing or a timer that moves nothing costs no drawing.
#pragma once

#include <vector>

#include "runtime/ui/ui_system.h"

namespace tarn::ui {

class ShownFrame {
 public:
  // Whether items differ from what was last shown (always, before anything is).
  bool Differs(const std::vector<DrawItem>& items) const { return !valid_ || items != shown_; }
  void Remember(std::vector<DrawItem> items) {
    shown_ = std::move(items);
    valid_ = true;
  }
  // What is on screen is gone: the window was uncovered or resized, or lost its textures.
  void Forget() { valid_ = false; }

 private:
  std::vector<DrawItem> shown_;
  bool valid_ = false;
};

}  // namespace tarn::ui

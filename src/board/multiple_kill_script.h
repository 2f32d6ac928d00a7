// The capture banner over the capturing piece: "1 kill", "3 kills", then it removes itself.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class MultipleKillScript : public Component {
 public:
  Ref<UILabel> lbl_KillCount;

  Routine ShowKillCount(int iKillCount, bool isMe);
};

// Puts the line drawings of its object and its children into the foreground drawing layer.
class LineRendererSortLayerScript : public Component {
 public:
  int32_t iSortingOrder = 10;

  void Start() override;
};

// Widget depth of the foreground drawing layer's order 0: the board art lies below it.
inline constexpr int kForegroundLayer = 0;

}  // namespace tarn

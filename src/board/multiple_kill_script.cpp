/*
 * Grows the capture count from nothing, slides it off its piece and shrinks it back before its
 * object is destroyed; a separate component sets the depth of line renderers when it starts.
 */
#include "board/multiple_kill_script.h"

#include <string>

namespace tarn {

Routine MultipleKillScript::ShowKillCount(int iKillCount, bool isMe) {
  if (lbl_KillCount)
    lbl_KillCount->text = std::to_string(iKillCount) + (iKillCount == 1 ? " kill" : " kills");
  transform().localScale = {0, 0, 0};
  co_await WaitForSeconds{0.3f};

  // Toward the middle of the board for either side; the far side's reads upside down.
  TweenPosition::Begin(gameObject(), 0.5f, {0, isMe ? 50.0f : -50.0f, 0})->method = Ease::EaseOut;
  TweenScale::Begin(gameObject(), 0.4f, isMe ? Vector3{1, 1, 1} : Vector3{-1, -1, 1});
  co_await WaitForSeconds{1};

  TweenPosition::Begin(gameObject(), 0.5f, {0, 0, 0})->method = Ease::EaseOut;
  TweenScale::Begin(gameObject(), 0.5f, {0, 0, 0});
  // The wait outlasts the two 0.5 s tweens by 0.1 s, so both have finished before the object goes.
  co_await WaitForSeconds{0.6f};

  Destroy(gameObject());
}

void LineRendererSortLayerScript::Start() {
  if (auto* own = GetComponent<LineRenderer>()) own->depth = kForegroundLayer + 10;
  for (LineRenderer* line : gameObject()->GetComponentsInChildren<LineRenderer>(true))
    line->depth = kForegroundLayer + iSortingOrder;
}

}  // namespace tarn

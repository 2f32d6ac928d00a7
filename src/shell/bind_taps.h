// Binds a screen's buttons to its own tap handlers; missing buttons are skipped.
#pragma once

#include <initializer_list>
#include <utility>

#include "platform/ui.h"

namespace tarn {

template <class T>
void BindTaps(T* screen,
              std::initializer_list<std::pair<Ref<UIButton>, void (T::*)(GameObject*)>> taps) {
  for (const auto& [button, handler] : taps)
    if (button) button->AddOnClick(screen, handler);
}

}  // namespace tarn

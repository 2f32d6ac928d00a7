// Showing and hiding the scene objects and components a screen refers to; a missing one is
// skipped.
#pragma once

#include <type_traits>

#include "platform/engine.h"

namespace tarn {

template <class T>
GameObject* ObjectOf(const Ref<T>& o) {
  if constexpr (std::is_same_v<T, GameObject>)
    return o.get();
  else
    return o ? o->gameObject() : nullptr;
}

template <class T>
void Show(const Ref<T>& o, bool shown) {
  if (GameObject* object = ObjectOf(o)) object->SetActive(shown);
}

template <class T>
bool Showing(const Ref<T>& o) {
  GameObject* object = ObjectOf(o);
  return object && object->activeSelf();
}

}  // namespace tarn

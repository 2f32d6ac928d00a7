// A small map keyed by point object (at most a handful of entries): destinations of the selected
// piece to their direction, capture landings to the jumped point.
#pragma once

#include <utility>
#include <vector>

#include "platform/engine.h"

namespace tarn {

template <class V>
class VertexMap {
 public:
  bool ContainsKey(const GameObject* key) const { return Find(key) != nullptr; }
  // The value under key, or nullptr.
  const V* Find(const GameObject* key) const {
    for (const auto& [k, v] : entries_)
      if (k && k.get() == key) return &v;
    return nullptr;
  }
  void Set(GameObject* key, V value) {
    for (auto& [k, v] : entries_)
      if (k && k.get() == key) {
        v = std::move(value);
        return;
      }
    entries_.emplace_back(key, std::move(value));
  }
  void Clear() { entries_.clear(); }
  const std::vector<std::pair<Ref<GameObject>, V>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<Ref<GameObject>, V>> entries_;
};

}  // namespace tarn

// A list of listeners that may change while it is being told something: each notification goes
// to the listeners present when it started that are still present when their turn comes.
#pragma once

#include <algorithm>
#include <vector>

namespace tarn::net {

template <class Listener>
class ListenerList {
 public:
  void Add(Listener* listener) {
    if (listener && std::find(list_.begin(), list_.end(), listener) == list_.end())
      list_.push_back(listener);
  }
  void Remove(Listener* listener) { std::erase(list_, listener); }

  template <class F>
  void Tell(F&& tell) const {
    const std::vector<Listener*> snapshot = list_;
    for (Listener* listener : snapshot)
      if (std::find(list_.begin(), list_.end(), listener) != list_.end()) tell(*listener);
  }

 private:
  std::vector<Listener*> list_;
};

}  // namespace tarn::net

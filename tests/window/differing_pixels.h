// How many pixels two RGB24 pictures differ in.
#pragma once

#include <SDL_surface.h>

#include <cstring>

namespace tarn::test {

// -1 when either is missing or their sizes differ.
inline int DifferingPixels(const SDL_Surface* a, const SDL_Surface* b) {
  if (!a || !b || a->w != b->w || a->h != b->h) return -1;
  int count = 0;
  for (int y = 0; y < a->h; ++y) {
    const auto* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
    const auto* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
    if (std::memcmp(p, q, 3 * static_cast<size_t>(a->w)) == 0) continue;
    for (int x = 0; x < a->w; ++x) count += std::memcmp(p + 3 * x, q + 3 * x, 3) != 0;
  }
  return count;
}

}  // namespace tarn::test

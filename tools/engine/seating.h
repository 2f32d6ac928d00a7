// How the arena and tuning deal the seats: match g of a pairing of A and B puts A on the near
// side when g / 4 is even, gives A the first move when g is even and, in tiger and goat, the
// tiger when g / 2 is even, so every eight matches play each arrangement once.
#pragma once

#include "rules/position.h"

namespace tarn::engine_tool {

struct Seating {
  rules::Side a;  // A's side; B has the other
  rules::Position start;
};

inline Seating SeatingOf(rules::Variant variant, int game) {
  const rules::Side a = (game / 4) % 2 == 0 ? rules::kNear : rules::kFar;
  variant.tiger = (game / 2) % 2 == 0 ? a : rules::Other(a);
  rules::Position start = rules::StartPosition(variant);
  start.toMove = game % 2 == 0 ? a : rules::Other(a);
  rules::Rehash(start);
  return {a, start};
}

}  // namespace tarn::engine_tool

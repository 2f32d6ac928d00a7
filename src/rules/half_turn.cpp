/*
 * Maps a position or a move to its half-turned form. The sides swap along with the points, so the
 * piece sets cross over.
 */
#include "rules/half_turn.h"

namespace tarn::rules {

Position HalfTurn(const Position& position) {
  Position turned = position;
  turned.pieces[kNear] = HalfTurnPoints(position.pieces[kFar]);
  turned.pieces[kFar] = HalfTurnPoints(position.pieces[kNear]);
  turned.toMove = Other(position.toMove);
  turned.variant.tiger = Other(position.variant.tiger);
  // The copied hash still describes the unturned position, so it is rebuilt after the other fields
  // change.
  Rehash(turned);
  return turned;
}

Move HalfTurn(const Move& move) {
  const auto turn = [](std::uint8_t k) { return static_cast<std::uint8_t>(HalfTurn(int{k})); };
  return {HalfTurnPoints(move.captured), turn(move.from), turn(move.to), turn(move.landing),
          static_cast<std::uint8_t>(Opposite(move.direction))};
}

}  // namespace tarn::rules

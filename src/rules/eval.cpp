/*
 * Scores a position as the sum of five counted features times five weights. FeaturesOf picks the
 * feature set by the variant's rules, and the two sets give the same five slots different
 * meanings, so the weights must belong to the position's rule set. Everything is counted on
 * bitboards, without generating a move.
 */
#include "rules/eval.h"

#include "rules/moves.h"

namespace tarn::rules {
namespace {

// The points where all eight directions have a link in the layout: the crossings of diagonals,
// from which a piece reaches and threatens the most.
constexpr std::array<Bitboard, kLayoutCount> StrongPoints() {
  std::array<Bitboard, kLayoutCount> strong{};
  for (int layout = 0; layout < kLayoutCount; ++layout)
    for (int k = 1; k <= kPointCount; ++k) {
      int links = 0;
      for (int d = 0; d < kDirectionCount; ++d) links += NeighbourIn(layout, k, d) != 0;
      if (links == kDirectionCount) strong[layout] |= Bit(k);
    }
  return strong;
}
inline constexpr std::array<Bitboard, kLayoutCount> kStrongPoints = StrongPoints();

Features SixteenFeatures(const Position& position) {
  const Bitboard own = position.pieces[position.toMove];
  const Bitboard enemy = position.pieces[Other(position.toMove)];
  const Bitboard empty = position.Empty();
  const Bitboard strong = kStrongPoints[position.variant.layout];
  // The two capture counts keep separate slots because they weigh differently: at 40 and 25, two
  // captures against one score 80 - 25 = 55 for the side to move, but 40 - 50 = -10 if the other
  // side were to move.
  return {Count(own) - Count(enemy), CountSteps(own, empty) - CountSteps(enemy, empty),
          CountCaptures(own, enemy, empty), -CountCaptures(enemy, own, empty),
          Count(own & strong) - Count(enemy & strong)};
}

Features TigerGoatFeatures(const Position& position) {
  const Side tigerSide = position.variant.tiger;
  const Bitboard tiger = position.pieces[tigerSide];
  const Bitboard goats = position.pieces[Other(tigerSide)];
  const Bitboard empty = position.Empty();
  const int startGoats = StartPieces(position.variant.layout);
  const int captures = CountCaptures(tiger, goats, empty);
  const bool tigerMoves = position.toMove == tigerSide;
  // Features are counted for the tiger, then turned to the mover's view: three goats taken give 3
  // on the tiger's turn and -3 on the goats'.
  const int sign = tigerMoves ? 1 : -1;
  return {sign * (startGoats - Count(goats)), sign * CountSteps(tiger, empty),
          tigerMoves ? captures : 0, tigerMoves ? 0 : -captures, -sign * CountSteps(goats, empty)};
}

}  // namespace

Features FeaturesOf(const Position& position) {
  return position.variant.rules == RuleSet::kSixteen ? SixteenFeatures(position)
                                                     : TigerGoatFeatures(position);
}

int Evaluate(const Position& position, const Weights& weights) {
  const Features features = FeaturesOf(position);
  int score = 0;
  for (int i = 0; i < kFeatureCount; ++i) score += weights[i] * features[i];
  return score;
}

Weights TunedWeights(RuleSet rules) {
  if (rules == RuleSet::kSixteen) return {100, 3, 40, 25, 5};
  return {110, 10, 50, 25, 4};
}

}  // namespace tarn::rules

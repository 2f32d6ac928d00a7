// The evaluation of a position for the side to move: a weighted sum of a few features counted on
// the bitboards. The weights of each rule set were tuned by self-play (tarn-engine tune).
#pragma once

#include <array>

#include "rules/position.h"

namespace tarn::rules {

inline constexpr int kFeatureCount = 5;
using Features = std::array<int, kFeatureCount>;
using Weights = std::array<int, kFeatureCount>;

// The sixteen-pieces game, each as own minus the enemy's: pieces, steps, captures the side to
// move has, captures the enemy threatens (negated), pieces on the strong points.
// The tiger-and-goat game, each counted for the tiger and negated when the goats move: goats
// taken, the tiger's steps, its captures when the tiger moves, its captures when the goats move,
// the goats' steps (negated).
Features FeaturesOf(const Position& position);

int Evaluate(const Position& position, const Weights& weights);

Weights TunedWeights(RuleSet rules);

}  // namespace tarn::rules

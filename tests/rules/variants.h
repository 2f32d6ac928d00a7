// The variants the tests walk through, and positions reached from their starts by random play.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "rules/match_end.h"
#include "rules/moves.h"
#include "rules/names.h"

namespace tarn::rules::testing {

inline std::string NameOf(const Variant& v) {
  std::string name = v.rules == RuleSet::kSixteen ? "Sixteen" : "TigerGoat";
  if (v.rules == RuleSet::kTigerGoat) name += v.tiger == kNear ? "NearTiger" : "FarTiger";
  name += "Layout" + std::to_string(v.layout);
  return name + (v.captures == Captures::kChain ? "Local" : "Online");
}

// "near 1 2 far 37, near to move": for failure messages.
inline std::string Describe(const Position& position) {
  std::string text;
  for (Side side : {kNear, kFar}) {
    text += side == kNear ? "near" : " far";
    ForEachPoint(position.pieces[side], [&](int k) { text += " " + std::to_string(k); });
  }
  return text + (position.toMove == kNear ? ", near to move" : ", far to move");
}

// Both rule sets on every layout, each side as the tiger, local and online.
inline std::vector<Variant> AllVariants() {
  std::vector<Variant> variants;
  for (Captures captures : {Captures::kChain, Captures::kEndTurn})
    for (int layout = 0; layout < kLayoutCount; ++layout) {
      variants.push_back({RuleSet::kSixteen, layout, kNear, captures});
      for (Side tiger : {kNear, kFar})
        variants.push_back({RuleSet::kTigerGoat, layout, tiger, captures});
    }
  return variants;
}

// The position, or a failed test with the reason.
inline Position Compose(const Variant& variant, std::vector<int> near, std::vector<int> far,
                        Side toMove = kNear) {
  const auto names = [](const std::vector<int>& points) {
    std::vector<std::string> list;
    for (int k : points) list.push_back(PointName(k));
    return list;
  };
  NamedPosition named = PositionFromNames(variant, names(near), names(far), toMove);
  EXPECT_TRUE(named.position) << named.error;
  return named.position.value_or(Position{});
}

// Every position of `games` random games of at most `turns` turns from the start, the start
// included; captures are taken three times in four, so the games reach thin boards and ends.
inline std::vector<Position> PlayedPositions(const Variant& variant, int games, int turns,
                                             unsigned seed = 1) {
  std::mt19937 random(seed);
  std::vector<Position> positions;
  for (int g = 0; g < games; ++g) {
    Position position = StartPosition(variant);
    positions.push_back(position);
    for (int t = 0; t < turns && !Loser(position); ++t) {
      MoveList moves;
      GenerateMoves(position, moves);
      std::vector<Move> captures;
      for (const Move& m : moves)
        if (m.IsCapture()) captures.push_back(m);
      const bool capture = !captures.empty() && random() % 4 != 0;
      const auto pick = [&](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
      };
      MakeMove(position, capture ? captures[pick(static_cast<int>(captures.size()))]
                                 : moves.moves[pick(moves.size)]);
      positions.push_back(position);
    }
  }
  return positions;
}

}  // namespace tarn::rules::testing

namespace tarn::rules {

// How GoogleTest shows the rules' values in a failure.
inline void PrintTo(const Variant& variant, std::ostream* os) {
  *os << testing::NameOf(variant);
}
inline void PrintTo(const Position& position, std::ostream* os) {
  *os << testing::Describe(position);
}
inline void PrintTo(const Move& move, std::ostream* os) {
  *os << int{move.from} << "-" << int{move.to} << " (direction " << int{move.direction}
      << ", ends on " << int{move.landing} << ", " << Count(move.captured) << " captured)";
}

}  // namespace tarn::rules

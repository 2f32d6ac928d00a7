// The positions of a solved variant numbered 0 .. size - 1, by piece counts and then by
// combinatorial rank. Only the pieces and who is to move count: the side to move's pieces and
// the other side's (and in tiger and goat which of them is the tiger), since the rules treat the
// near and far sides alike. Positions with fewer pieces come first, so that a capture always
// leads to a lower number and the solver can work upward one group of counts at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "rules/position.h"

namespace tarn::rules {

class PositionIndex {
 public:
  // All positions of the rule set and layout with 1 to maxPieces pieces on each side (the
  // tiger-and-goat game: one tiger, 1 to maxPieces goats).
  PositionIndex(RuleSet rules, int layout, int maxPieces);

  // Positions of the same piece counts, whoever moves: the steps between them stay inside.
  struct Group {
    std::uint64_t begin, end;
  };
  const std::vector<Group>& Groups() const { return groups_; }
  std::uint64_t Size() const { return size_; }

  // The number of a position with both sides on the board and within the counts, or nothing.
  std::optional<std::uint64_t> IndexOf(const Position& position) const;

  // The position with that number, the near side to move (and holding the tiger when the tiger
  // moves).
  Position PositionAt(std::uint64_t index) const;

  RuleSet rules() const { return rules_; }
  int layout() const { return layout_; }
  int maxPieces() const { return maxPieces_; }

 private:
  // The pieces of one slice: `first` are the side to move's, `second` the other side's.
  struct Slice {
    std::uint64_t begin;
    int first, second;
    bool moverIsTiger;
    std::uint64_t secondRanks;  // the ways to place `second` pieces beside `first`
  };
  void AddSlice(int first, int second, bool moverIsTiger);

  RuleSet rules_;
  int layout_, maxPieces_, points_;
  std::array<std::uint8_t, kPointCount + 1> compact_{};  // point → 0 .. points - 1
  std::array<std::uint8_t, kPointCount> spread_{};       // and back
  std::vector<Slice> slices_;
  std::vector<Group> groups_;
  std::uint64_t size_ = 0;
  // slice number per (first, second, moverIsTiger), -1 where none
  std::array<std::array<std::array<int, 2>, kPointCount + 1>, kPointCount + 1> sliceOf_{};
};

}  // namespace tarn::rules

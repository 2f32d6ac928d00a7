// A solved variant: the outcome of every position of a rule set and layout up to a number of
// pieces a side, as the solver found it, probed by position and kept as bytes with a header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rules/outcome.h"
#include "rules/solved_index.h"

namespace tarn::rules {

// The variants solved whole: tiger and goat on the grid and on the two triangles, the
// sixteen-pieces game on the two triangles.
bool IsSolvedVariant(RuleSet rules, int layout);

// "sixteen" or "tiger-goat".
const char* RuleSetName(RuleSet rules);
// The file a variant's table is kept in: "tiger-goat-1.tarnsolve", "sixteen-2.tarnsolve".
std::string TableFileName(RuleSet rules, int layout);

struct TableCounts {
  std::uint64_t wins = 0, draws = 0, losses = 0;
  int longest = 0;  // the most turns to the end of any position
};

class SolvedTable {
 public:
  SolvedTable(PositionIndex index, std::vector<std::uint8_t> values);

  // The outcome of a position of a local match of the table's rule set and layout, or nothing
  // when the table does not hold it (another variant, online rules, more pieces than it counts,
  // a side without pieces while the other moves). A side to move without pieces has lost.
  std::optional<Outcome> Probe(const Position& position) const;

  const PositionIndex& index() const { return index_; }
  std::span<const std::uint8_t> values() const { return values_; }
  TableCounts Counts() const;

  // The table as stored: a 64-byte header (the magic "TARNSOLV", version, rule set, layout,
  // pieces, positions, wins, draws, losses, longest, checksum of the values), then one byte a
  // position. All numbers little-endian.
  std::vector<std::uint8_t> Serialize() const;

 private:
  PositionIndex index_;
  std::vector<std::uint8_t> values_;
};

// A table read back, or why the bytes are not one.
struct ReadTable {
  std::optional<SolvedTable> table;
  std::string error;
};
ReadTable ParseTable(std::span<const std::uint8_t> bytes);

}  // namespace tarn::rules

// Solving a variant by retrograde analysis: from the ends of the match backward, one group of
// piece counts at a time, fewest pieces first, so that every position gets its result with the
// turns to the end (a won position is then won by always shortening that count, never by going
// round in circles). Positions left unresolved can be neither forced nor avoided: draws.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "rules/solved_table.h"

namespace tarn::rules {

// Told now and then how far the work has come, in positions of `total`.
using SolveProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct Solved {
  std::optional<SolvedTable> table;
  std::string error;  // cancelled, or a result further off than a table byte holds
};

// The table of every position with 1 to maxPieces pieces a side. Stops early, with no table, once
// the cancel flag is set.
Solved Solve(RuleSet rules, int layout, int maxPieces, const SolveProgress& progress = {},
             const std::atomic<bool>* cancel = nullptr);

// Checks every position's stored outcome against its successors' (a win in d turns has a
// successor lost in d - 1 and none lost sooner; a loss in d has only won successors, the
// longest in d - 1; a draw has a drawn successor and no lost one; no move is a loss in 0).
// Returns the first position that breaks it, described, or nothing when all hold.
std::optional<std::string> Verify(const SolvedTable& table, const SolveProgress& progress = {},
                                  const std::atomic<bool>* cancel = nullptr);

// The outcome of each move of the position, for the side that made it, from the table.
std::optional<Outcome> OutcomeAfter(const SolvedTable& table, Position position, const Move& move);

}  // namespace tarn::rules

// The solved tables that Perfect and the hint play from. The small one ships with the game and
// is read from the resources; the two large ones (hundreds of megabytes, minutes to solve) are
// built on first use into the data folder, one at a time on a worker thread, and read from there
// afterwards. Tables stay in memory until the game quits.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "rules/solved_table.h"

namespace tarn {

class SolvedTables {
 public:
  static SolvedTables& Shared();
  ~SolvedTables();  // a build under way is cancelled

  // The variant's table when it is in memory, or reads the shipped one; nullptr otherwise (not a
  // solved variant, or not ready yet).
  const rules::SolvedTable* Ready(rules::RuleSet rules, int layout);
  // Makes the variant's table ready: reads it from the data folder when it is there, and builds
  // it otherwise. Nothing when it is ready, shipped, or another one is being made.
  void Prepare(rules::RuleSet rules, int layout);
  // Stops the build soon; the table then waits for another first use.
  void Cancel();
  // While a table is read or built (and not cancelled): how far, 0 to 1.
  std::optional<float> Progress() const;
  // Call once a frame: a finished table is taken into memory.
  void Poll();

  // Where the data folder keeps a table.
  static std::string DataFile(rules::RuleSet rules, int layout);

 private:
  using Key = std::pair<rules::RuleSet, int>;
  void Finish();

  std::map<Key, std::unique_ptr<rules::SolvedTable>> ready_;
  std::thread worker_;
  Key making_{};
  std::atomic<bool> cancel_{false}, done_{false};
  std::atomic<std::uint64_t> positionsDone_{0}, positionsTotal_{1};
  // Written by the worker before done_.
  std::unique_ptr<rules::SolvedTable> made_;
  std::string note_;
};

}  // namespace tarn

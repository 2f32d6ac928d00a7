#include "board/move_search.h"

#include <algorithm>
#include <chrono>

#include "platform/engine.h"

namespace tarn {
namespace {

// Nodes a move on the virtual clock: the arena's Hard, and Perfect off its table four times that.
constexpr std::uint64_t kHardNodes = 20000;
constexpr std::uint64_t kPerfectNodes = 4 * kHardNodes;
// The search stops this long before the piece must be selected: a frame or two to hand over.
constexpr std::chrono::milliseconds kHandOver{50};

}  // namespace

rules::SearchLimits MatchLimits(rules::Level level, const std::atomic<bool>* hurry) {
  rules::SearchLimits limits = rules::LevelLimits(level, hurry);
  if (!Time::followsWallClock()) {
    limits.time = std::chrono::milliseconds(0);
    limits.nodes = level == rules::Level::kPerfect ? kPerfectNodes : kHardNodes;
    return limits;
  }
  const auto selection = std::chrono::milliseconds(static_cast<int>(kComputerSelectsAfter * 1000));
  if (limits.time.count() > 0) limits.time = std::min(limits.time, selection - kHandOver);
  return limits;
}

MoveSearch::MoveSearch(rules::Level level, std::uint64_t seed) : computer_(level, seed) {}

MoveSearch::~MoveSearch() {
  Abandon();
}

void MoveSearch::UseTable(const rules::SolvedTable* table) {
  Abandon();
  computer_.UseTable(table);
}

void MoveSearch::Abandon() {
  if (!worker_.joinable()) return;
  hurry_.store(true, std::memory_order_relaxed);
  worker_.join();
}

void MoveSearch::Start(const rules::Position& position, std::vector<std::uint64_t> history) {
  Abandon();
  hurry_.store(false, std::memory_order_relaxed);
  done_.store(false, std::memory_order_relaxed);
  move_.reset();
  const rules::SearchLimits limits = MatchLimits(computer_.level(), &hurry_);
  worker_ = std::thread([this, position, history = std::move(history), limits] {
    move_ = computer_.Choose(position, history, limits);
    done_.store(true, std::memory_order_release);
    WakeMainLoop();
  });
}

std::optional<rules::Move> MoveSearch::Take() {
  if (!worker_.joinable()) return std::nullopt;
  worker_.join();
  return std::exchange(move_, std::nullopt);
}

}  // namespace tarn

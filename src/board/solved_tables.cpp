#include "board/solved_tables.h"

#include <filesystem>
#include <span>
#include <string_view>

#include "platform/engine.h"
#include "platform/storage.h"
#include "profile/util.h"
#include "rules/retrograde.h"

namespace tarn {
namespace {

// Only tiger and goat on the two triangles is small enough to ship (1.3 MB, solved in a second
// at build time).
constexpr bool Shipped(rules::RuleSet rules, int layout) {
  return rules == rules::RuleSet::kTigerGoat && layout == 2;
}

// The table the bytes hold, if they hold the variant's whole table; else why not, in `error`.
std::unique_ptr<rules::SolvedTable> Parsed(std::string_view bytes, rules::RuleSet rules, int layout,
                                           std::string& error) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  rules::ReadTable read = rules::ParseTable(std::span(data, bytes.size()));
  if (!read.table) {
    error = rules::TableFileName(rules, layout) + ": " + read.error;
    return nullptr;
  }
  const rules::PositionIndex& index = read.table->index();
  // A table of fewer pieces would leave the start unknown.
  if (index.rules() != rules || index.layout() != layout ||
      index.maxPieces() != rules::StartPieces(layout)) {
    error = rules::TableFileName(rules, layout) + ": another variant's table";
    return nullptr;
  }
  return std::make_unique<rules::SolvedTable>(std::move(*read.table));
}

}  // namespace

SolvedTables& SolvedTables::Shared() {
  static SolvedTables tables;
  return tables;
}

SolvedTables::~SolvedTables() {
  if (!worker_.joinable()) return;
  cancel_.store(true);
  Finish();
}

std::string SolvedTables::DataFile(rules::RuleSet rules, int layout) {
  return PersistentDataPath() + "tables/" + rules::TableFileName(rules, layout);
}

const rules::SolvedTable* SolvedTables::Ready(rules::RuleSet rules, int layout) {
  if (!rules::IsSolvedVariant(rules, layout)) return nullptr;
  const Key key{rules, layout};
  if (const auto found = ready_.find(key); found != ready_.end()) return found->second.get();
  if (!Shipped(rules, layout)) return nullptr;
  // Read once; a missing or damaged resource is remembered as none.
  std::string bytes;
  std::unique_ptr<rules::SolvedTable>& slot = ready_[key];
  std::string error;
  if (ReadResource("tables/" + rules::TableFileName(rules, layout), bytes))
    slot = Parsed(bytes, rules, layout, error);
  if (!error.empty()) Util::Log("solved table " + error);
  return slot.get();
}

void SolvedTables::Prepare(rules::RuleSet rules, int layout) {
  if (!rules::IsSolvedVariant(rules, layout) || Shipped(rules, layout) || worker_.joinable())
    return;
  if (const auto found = ready_.find({rules, layout}); found != ready_.end() && found->second)
    return;
  making_ = {rules, layout};
  cancel_.store(false);
  done_.store(false);
  positionsDone_.store(0);
  positionsTotal_.store(1);
  note_.clear();
  // The worker logs nothing itself: what it has to say waits in note_ for the main thread.
  worker_ = std::thread([this, rules, layout, path = DataFile(rules, layout)] {
    if (const std::optional<std::string> bytes = Util::ReadTextFromFile(path))
      made_ = Parsed(*bytes, rules, layout, note_);
    if (!made_) {
      rules::Solved solved = rules::Solve(
          rules, layout, rules::StartPieces(layout),
          [this](std::uint64_t done, std::uint64_t total) {
            positionsDone_.store(done, std::memory_order_relaxed);
            positionsTotal_.store(total, std::memory_order_relaxed);
          },
          &cancel_);
      if (solved.table) {
        made_ = std::make_unique<rules::SolvedTable>(std::move(*solved.table));
        const std::vector<std::uint8_t> bytes = made_->Serialize();
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::string error;
        // Unsaved, the table still serves this run; the next one builds it again.
        if (!Util::WriteTextToFile(
                path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                error))
          note_ = "solved table not saved: " + error;
      }
    }
    done_.store(true, std::memory_order_release);
    WakeMainLoop();
  });
}

void SolvedTables::Finish() {
  worker_.join();
  if (!note_.empty()) Util::Log(note_);
  if (made_) ready_[making_] = std::move(made_);
}

void SolvedTables::Cancel() {
  // The solver looks at the flag now and then; Poll takes its thread back when it has stopped.
  cancel_.store(true);
}

void SolvedTables::Poll() {
  if (worker_.joinable() && done_.load(std::memory_order_acquire)) Finish();
}

std::optional<float> SolvedTables::Progress() const {
  if (!worker_.joinable() || done_.load(std::memory_order_acquire) || cancel_.load())
    return std::nullopt;
  const std::uint64_t total = positionsTotal_.load(std::memory_order_relaxed);
  const std::uint64_t done = positionsDone_.load(std::memory_order_relaxed);
  return total ? static_cast<float>(static_cast<double>(done) / static_cast<double>(total)) : 0;
}

}  // namespace tarn

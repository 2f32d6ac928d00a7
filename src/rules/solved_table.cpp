/*
 * Answers what a solved position is worth, and converts the table to and from its stored bytes. A
 * probe goes through the PositionIndex to one byte, which Decode turns into an outcome. Serialize
 * writes a header and then those bytes; ParseTable rebuilds the index from the header and hands
 * out a table only when size, checksum and recounted totals agree. Both use the same field
 * offsets, so a change to one side needs the other.
 */
#include "rules/solved_table.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tarn::rules {
namespace {

// Listed letter by letter so that there is no terminating zero: sizeof is exactly the 8 bytes
// written and compared.
constexpr char kMagic[8] = {'T', 'A', 'R', 'N', 'S', 'O', 'L', 'V'};
constexpr std::uint32_t kVersion = 1;
// The last field ends at 56 + 8 = 64, where the values begin.
constexpr std::size_t kHeaderSize = 64;

// FNV-1a over the values: enough to tell a damaged or truncated file.
std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ULL;
  return hash;
}

// Lowest byte first whatever the machine's own order: 0x1234 in 4 bytes is stored as 34 12 00 00.
// The caller makes `out` large enough beforehand.
void Put(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  // Widened before the shift, because an int could not be shifted by the 32 bits and more that
  // 8-byte fields need.
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{in[at + i]} << (8 * i);
  return value;
}

// Where each field of the header lies, and how wide it is.
enum Field : std::size_t {
  // Byte 15 and bytes 52 to 55 belong to no field and are written as zero. Moving a field makes
  // stored tables unreadable, so it calls for a new kVersion.
  kVersionAt = 8,     // 4 bytes
  kRulesAt = 12,      // 1
  kLayoutAt = 13,     // 1
  kPiecesAt = 14,     // 1
  kPositionsAt = 16,  // 8
  kWinsAt = 24,       // 8
  kDrawsAt = 32,      // 8
  kLossesAt = 40,     // 8
  kLongestAt = 48,    // 4
  kChecksumAt = 56,   // 8
};

}  // namespace

bool IsSolvedVariant(RuleSet rules, int layout) {
  return rules == RuleSet::kTigerGoat ? layout == 1 || layout == 2 : layout == 2;
}

// The name becomes part of the table's file name, so changing it also changes which file is looked
// for.
const char* RuleSetName(RuleSet rules) {
  return rules == RuleSet::kSixteen ? "sixteen" : "tiger-goat";
}

std::string TableFileName(RuleSet rules, int layout) {
  return std::string(RuleSetName(rules)) + "-" + std::to_string(layout) + ".tarnsolve";
}

SolvedTable::SolvedTable(PositionIndex index, std::vector<std::uint8_t> values)
    : index_(std::move(index)), values_(std::move(values)) {
  // Byte i is the outcome of position i. ParseTable compares the sizes itself before it gets here,
  // since an assert may be compiled out.
  assert(values_.size() == index_.Size());
}

std::optional<Outcome> SolvedTable::Probe(const Position& position) const {
  if (position.variant.captures != Captures::kChain) return std::nullopt;
  // Tested before the rule for an empty side, so that another variant's position is not reported
  // as lost.
  if (position.variant.rules != index_.rules() || position.variant.layout != index_.layout())
    return std::nullopt;
  // Has to be answered here because IndexOf refuses a side without pieces. When both sides are
  // empty this does not apply, and the result is nothing.
  if (!position.pieces[position.toMove] && position.pieces[Other(position.toMove)])
    return Outcome{Result::kLoss, 0};
  const std::optional<std::uint64_t> at = index_.IndexOf(position);
  if (!at) return std::nullopt;
  return Decode(values_[*at]);
}

// Decodes the whole table on each call, so the cost grows with its size.
TableCounts SolvedTable::Counts() const {
  TableCounts counts;
  for (std::uint8_t code : values_) {
    const Outcome outcome = Decode(code);
    if (outcome.result == Result::kWin) ++counts.wins;
    if (outcome.result == Result::kDraw) ++counts.draws;
    if (outcome.result == Result::kLoss) ++counts.losses;
    counts.longest = std::max(counts.longest, outcome.turns);
  }
  return counts;
}

std::vector<std::uint8_t> SolvedTable::Serialize() const {
  // The vector starts zeroed, which fills the header's gaps.
  std::vector<std::uint8_t> out(kHeaderSize + values_.size());
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  const TableCounts counts = Counts();
  Put(out, kVersionAt, kVersion, 4);
  Put(out, kRulesAt, static_cast<std::uint64_t>(index_.rules()), 1);
  Put(out, kLayoutAt, static_cast<std::uint64_t>(index_.layout()), 1);
  Put(out, kPiecesAt, static_cast<std::uint64_t>(index_.maxPieces()), 1);
  Put(out, kPositionsAt, values_.size(), 8);
  Put(out, kWinsAt, counts.wins, 8);
  Put(out, kDrawsAt, counts.draws, 8);
  Put(out, kLossesAt, counts.losses, 8);
  Put(out, kLongestAt, static_cast<std::uint64_t>(counts.longest), 4);
  // Covers the values only; ParseTable checks the header's totals by counting again.
  Put(out, kChecksumAt, Checksum(values_), 8);
  std::copy(values_.begin(), values_.end(), out.begin() + kHeaderSize);
  return out;
}

ReadTable ParseTable(std::span<const std::uint8_t> bytes) {
  const auto fail = [](std::string message) { return ReadTable{std::nullopt, std::move(message)}; };
  // The length is tested first, so the comparison and the header reads below stay inside the
  // bytes.
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return fail("not a solved table (no TARNSOLV header)");
  if (Get(bytes, kVersionAt, 4) != kVersion)
    return fail("table version " + std::to_string(Get(bytes, kVersionAt, 4)) + ", expected " +
                std::to_string(kVersion));
  const std::uint64_t rules = Get(bytes, kRulesAt, 1), layout = Get(bytes, kLayoutAt, 1),
                      pieces = Get(bytes, kPiecesAt, 1);
  // These bounds must hold before the casts and the index are made, and the layout must pass
  // before StartPieces is asked about it.
  if (rules > 1 || layout >= kLayoutCount || pieces < 1 ||
      static_cast<int>(pieces) > StartPieces(static_cast<int>(layout)))
    return fail("the header names no variant");
  PositionIndex index(static_cast<RuleSet>(rules), static_cast<int>(layout),
                      static_cast<int>(pieces));
  const std::uint64_t positions = Get(bytes, kPositionsAt, 8);
  // The length test above keeps this subtraction from wrapping. Equality rejects surplus bytes as
  // well as missing ones.
  if (positions != index.Size() || bytes.size() - kHeaderSize != positions)
    return fail("the table holds " + std::to_string(bytes.size() - kHeaderSize) +
                " positions, its variant " + std::to_string(index.Size()));
  const std::span<const std::uint8_t> values = bytes.subspan(kHeaderSize);
  if (Checksum(values) != Get(bytes, kChecksumAt, 8)) return fail("the checksum does not match");
  // Copies the values, so the table does not depend on the caller's buffer.
  SolvedTable table(std::move(index), std::vector<std::uint8_t>(values.begin(), values.end()));
  const TableCounts counts = table.Counts();
  // Catches a header whose totals were altered while the values, and so their checksum, stayed
  // intact.
  if (counts.wins != Get(bytes, kWinsAt, 8) || counts.draws != Get(bytes, kDrawsAt, 8) ||
      counts.losses != Get(bytes, kLossesAt, 8) ||
      static_cast<std::uint64_t>(counts.longest) != Get(bytes, kLongestAt, 4))
    return fail("the counts in the header do not match the values");
  return {std::move(table), ""};
}

}  // namespace tarn::rules

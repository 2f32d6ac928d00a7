/*
 * Writes point names and reads them back, strictly enough that PointNamed accepts only what
 * PointName would produce. PositionFromNames checks the layout, runs both lists through AddPoints
 * with one shared set of taken points, and hashes the finished position last. The first error ends
 * the work and is returned as text in place of a position.
 */
#include "rules/names.h"

#include <charconv>

namespace tarn::rules {
namespace {

constexpr std::string_view kPrefix = "Vertex_";

// A decimal number with nothing else around it and no leading zero.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  // "07" is refused here, while a lone "0" passes and falls to the range test in PointNamed.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Without the end test "12x" would read as 12; a number too big for an int comes back as an
  // error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The pieces a side starts with: no composed position holds more.
int StartCount(const Variant& variant, Side side) {
  const int m = variant.layout;
  if (variant.rules == RuleSet::kTigerGoat && variant.tiger == side)
    return Count(side == kNear ? kNearTigerStart[m] : kFarTigerStart[m]);
  return Count(side == kNear ? kNearStart[m] : kFarStart[m]);
}

// Returns the first error, or nothing on success. An error leaves both sets partly filled, so the
// caller must drop them.
std::optional<std::string> AddPoints(const Variant& variant, const std::vector<std::string>& names,
                                     Side side, Bitboard& taken, Bitboard& points) {
  const char* sideName = side == kNear ? "near" : "far";
  for (const std::string& name : names) {
    const std::optional<int> k = PointNamed(name);
    if (!k) return "no such point: \"" + name + "\"";
    if (!(kInPlay[variant.layout] & Bit(*k)))
      return name + " is not in play in layout " + std::to_string(variant.layout);
    // Catches a repeat within one list as well as a point already given to the other side.
    if (taken & Bit(*k)) return name + " holds two pieces";
    taken |= Bit(*k);
    points |= Bit(*k);
  }
  // Only an upper limit: an empty list passes.
  if (Count(points) > StartCount(variant, side))
    return std::string("the ") + sideName + " side has more pieces than it starts with";
  return std::nullopt;
}

}  // namespace

std::string PointName(int point) {
  return std::string(kPrefix) + std::to_string(point) + "-" + std::to_string(HalfTurn(point));
}

std::optional<int> PointNamed(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::optional<int> k = Number(name.substr(0, dash));
  const std::optional<int> other = Number(name.substr(dash + 1));
  // By the header's formula "Vertex_5-33" passes and "Vertex_5-32" does not.
  if (!k || !other || *k < 1 || *k > kPointCount || *other != HalfTurn(*k)) return std::nullopt;
  return k;
}

std::vector<std::string> PointNames(Bitboard points) {
  std::vector<std::string> names;
  ForEachPoint(points, [&](int k) { names.push_back(PointName(k)); });
  return names;
}

NamedPosition PositionFromNames(const Variant& variant, const std::vector<std::string>& near,
                                const std::vector<std::string>& far, Side toMove) {
  // Must come first, since AddPoints indexes the layout tables without a check.
  if (variant.layout < 0 || variant.layout >= kLayoutCount)
    return {std::nullopt, "no such layout: " + std::to_string(variant.layout)};
  Position position;
  position.variant = variant;
  position.toMove = toMove;
  Bitboard taken = 0;
  if (auto error = AddPoints(variant, near, kNear, taken, position.pieces[kNear]))
    return {std::nullopt, *error};
  if (auto error = AddPoints(variant, far, kFar, taken, position.pieces[kFar]))
    return {std::nullopt, *error};
  Rehash(position);
  return {position, ""};
}

}  // namespace tarn::rules

// Between positions and the point names of the match scene: point k is "Vertex_k-m", where
// m = 38 - k is the number the same point has on the other device.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/position.h"

namespace tarn::rules {

std::string PointName(int point);
// The point of an exact point name, or nothing.
std::optional<int> PointNamed(std::string_view name);
// The names of a set's points, lowest first.
std::vector<std::string> PointNames(Bitboard points);

// A position from the names of each side's points, or why there is none.
struct NamedPosition {
  std::optional<Position> position;
  std::string error;  // set when position is empty
};
NamedPosition PositionFromNames(const Variant& variant, const std::vector<std::string>& near,
                                const std::vector<std::string>& far, Side toMove);

}  // namespace tarn::rules

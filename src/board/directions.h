// Direction keys of the board and the names of its point and line objects, as the rules core
// defines them.
#pragma once

#include <string>

#include "rules/board.h"
#include "rules/names.h"

namespace tarn {

using rules::kDirectionCount;
using rules::kLineCount;
using rules::kPointCount;
using rules::Opposite;
using rules::SpotOf;
using PointSpot = rules::Spot;

// Point k, named with the number it has on the other device too ("Vertex_12-26").
inline std::string VertexName(int k) {
  return rules::PointName(k);
}
inline std::string LineName(int n) {
  return "Line_" + std::to_string(n);
}

}  // namespace tarn

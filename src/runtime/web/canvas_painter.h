// Hands the UI's draw list to the page, which paints it on its canvas: each item packed as a
// row of numbers, its strings (sprite paths, label texts) sent once and then named by id.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/ui/ui_system.h"

namespace tarn::web {

// The columns of one packed item; browser_library.js reads them by the same numbers.
enum Column {
  kKind,
  kCenterX,
  kCenterY,
  kWidth,
  kHeight,
  kRed,
  kGreen,
  kBlue,
  kAlpha,
  kMeasure,  // corner radius, fill amount, font size or line width
  kString,   // sprite path or label text
  kFlags,
  kLineSpacing,
  kShadowRed,
  kShadowGreen,
  kShadowBlue,
  kShadowAlpha,
  kClipped,
  kClipMinX,
  kClipMinY,
  kClipMaxX,
  kClipMaxY,
  kStartX,
  kStartY,
  kEndX,
  kEndY,
  kColumns
};
enum Flag {
  kFilled = 1,
  kFillHorizontal = 2,
  kFillVertical = 4,
  kBold = 8,
  kAlignLeft = 16,
  kAlignRight = 32,
  kWrap = 64,
  kShadow = 128,
  kCaret = 256
};

class CanvasPainter {
 public:
  void Paint(const std::vector<ui::DrawItem>& items);

 private:
  // Texts change with the game (a counting label); past this many the page forgets them all.
  static constexpr size_t kMostStrings = 4096;

  int StringId(const std::string& text);

  std::unordered_map<std::string, int> ids_;
  std::vector<float> rows_;
};

}  // namespace tarn::web

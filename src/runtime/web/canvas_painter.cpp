/*
 * Flattens a draw list into one float array and passes it to the page in a single call. Paint
 * fills a row of kColumns floats per item, in list order, with Measure and Flags folding the
 * fields that depend on the item's kind or style into one column each. Strings cannot travel in a
 * float row, so StringId swaps them for numbers that ids_ remembers from one Paint to the next.
 */
#include "runtime/web/canvas_painter.h"

#include "runtime/web/browser_bridge.h"

namespace tarn::web {
namespace {

// The four kinds share one column because each needs a single extra number; the page has to read
// kKind to know which one it got.
float Measure(const ui::DrawItem& item) {
  switch (item.kind) {
    case ui::DrawItem::Kind::Rect:
      return item.cornerRadius;
    case ui::DrawItem::Kind::Sprite:
      return item.fillAmount;
    case ui::DrawItem::Kind::Label:
      return item.fontSize;
    case ui::DrawItem::Kind::Line:
      return item.lineWidth;
  }
  return 0;
}

// The direction bits are set for filled sprites only, and an alignment other than left or right
// sets neither bit. A bold, left-aligned label with a shadow gives 8 + 16 + 128 = 152.
int Flags(const ui::DrawItem& item) {
  int flags = 0;
  if (item.fillType == UISprite::Type::Filled) {
    flags |= kFilled;
    if (item.fillDirection == UISprite::FillDirection::Horizontal) flags |= kFillHorizontal;
    if (item.fillDirection == UISprite::FillDirection::Vertical) flags |= kFillVertical;
  }
  if (item.bold) flags |= kBold;
  if (item.alignment == UILabel::Alignment::Left) flags |= kAlignLeft;
  if (item.alignment == UILabel::Alignment::Right) flags |= kAlignRight;
  if (item.wrap) flags |= kWrap;
  if (item.shadow) flags |= kShadow;
  if (item.caret) flags |= kCaret;
  return flags;
}

}  // namespace

int CanvasPainter::StringId(const std::string& text) {
  if (auto it = ids_.find(text); it != ids_.end()) return it->second;
  // Numbering restarts at 1 after a clear, so the page must drop its own table too, or old texts
  // would answer to new ids.
  if (ids_.size() >= kMostStrings) {
    ids_.clear();
    tarn_web_forget_strings();
  }
  // Ids run from 1 to kMostStrings, small enough for a float to hold exactly, and 0 is never given
  // out.
  const int id = static_cast<int>(ids_.size()) + 1;
  ids_.emplace(text, id);
  tarn_web_string(id, text.c_str());
  return id;
}

void CanvasPainter::Paint(const std::vector<ui::DrawItem>& items) {
  // Zeroing every row leaves kString at 0, meaning no string, for rectangles, lines and empty
  // labels. Two items take 2 * 26 = 52 floats, the second starting at index 26.
  rows_.assign(items.size() * kColumns, 0.0f);
  float* row = rows_.data();
  for (const ui::DrawItem& item : items) {
    row[kKind] = static_cast<float>(item.kind);
    row[kCenterX] = item.center.x;
    row[kCenterY] = item.center.y;
    row[kWidth] = item.size.x;
    row[kHeight] = item.size.y;
    row[kRed] = item.color.r;
    row[kGreen] = item.color.g;
    row[kBlue] = item.color.b;
    row[kAlpha] = item.color.a;
    row[kMeasure] = Measure(item);
    if (item.kind == ui::DrawItem::Kind::Sprite)
      row[kString] = static_cast<float>(StringId(item.spritePath));
    else if (item.kind == ui::DrawItem::Kind::Label && !item.text.empty())
      row[kString] = static_cast<float>(StringId(item.text));
    row[kFlags] = static_cast<float>(Flags(item));
    row[kLineSpacing] = item.lineSpacing;
    row[kShadowRed] = item.shadowColor.r;
    row[kShadowGreen] = item.shadowColor.g;
    row[kShadowBlue] = item.shadowColor.b;
    row[kShadowAlpha] = item.shadowColor.a;
    row[kClipped] = item.clipped ? 1.0f : 0.0f;
    row[kClipMinX] = item.clipMin.x;
    row[kClipMinY] = item.clipMin.y;
    row[kClipMaxX] = item.clipMax.x;
    row[kClipMaxY] = item.clipMax.y;
    row[kStartX] = item.lineStart.x;
    row[kStartY] = item.lineStart.y;
    row[kEndX] = item.lineEnd.x;
    row[kEndY] = item.lineEnd.y;
    row += kColumns;
  }
  tarn_web_draw(rows_.data(), static_cast<int>(items.size()), kColumns);
}

}  // namespace tarn::web

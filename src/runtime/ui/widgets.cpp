// Widgets, tap areas, buttons, input fields, layouts and scroll views.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/ui.h"
#include "runtime/ui/sprite_atlas.h"
#include "runtime/ui/ui_system.h"

namespace tarn {
namespace {

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é" counts
// once.
size_t Utf8Length(std::string_view s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The first count characters of s.
std::string Utf8Prefix(std::string_view s, size_t count) {
  size_t chars = 0, i = 0;
  for (; i < s.size(); ++i) {
    // Stops at the lead byte of the character after the last one wanted, so a character is never
    // split: for "aéb" and count 2 it stops at 'b' and keeps three bytes.
    if ((s[i] & 0xC0) != 0x80 && chars++ == count) break;
  }
  return std::string(s.substr(0, i));
}

// Calls every handler of a list that may change while the handlers run.
template <class... Args>
void Fire(const std::vector<Callback<Args...>>& handlers, Args... args) {
  // A handler added during the run waits for the next firing, and one removed during it is still
  // called this time.
  const std::vector<Callback<Args...>> copy = handlers;
  for (const auto& handler : copy) handler(args...);
}

}  // namespace

Color UIWidget::FinalColor() const {
  Color c = color;
  // The walk starts at the widget's own object and goes to the root, so nested panels multiply:
  // two at 0.5 leave a quarter of the alpha.
  for (const GameObject* o = gameObject(); o; o = o->parent())
    if (const auto* panel = o->GetComponent<UIPanel>()) c.a *= panel->alpha;
  return c;
}

Vector2 UISprite::NaturalSize() const {
  return ui::SpriteAtlas::Shared().Lookup(spriteName).size;
}

void UISprite::MakePixelPerfect() {
  const Vector2 size = NaturalSize();
  SetSize(size.x, size.y);
}

// --- Buttons ------------------------------------------------------------------------------------

BoxCollider* UIButton::Area() {
  if (auto* area = GetComponent<BoxCollider>()) return area;
  auto* area = gameObject()->AddComponent<BoxCollider>();
  // The size is copied only when the area is created. An existing collider keeps its own size, and
  // later changes to the widget do not reach it.
  if (const auto* widget = GetComponent<UIWidget>()) area->size = {widget->width, widget->height};
  return area;
}

void UIButton::Awake() {
  // isEnabled() only looks for an area and reports false without one, so it is created up front.
  Area();
}

void UIButton::OnTap() {
  Fire<GameObject*>(onClick, gameObject());
}

bool UIButton::isEnabled() const {
  const auto* area = GetComponent<BoxCollider>();
  return area && area->enabled();
}

void UIButton::SetIsEnabled(bool takesTaps) {
  Area()->SetEnabled(takesTaps);
}

// --- Input fields -------------------------------------------------------------------------------

bool UIInput::isSelected() const {
  // Selection is not stored here: the UI system's single focus decides it, so focusing one field
  // deselects the other.
  return ui::UiSystem::Shared().FocusedInput() == this;
}

void UIInput::SetSelected(bool selected) {
  // Deselecting a field that lacks the focus must not clear the focus of another one.
  if (selected)
    ui::UiSystem::Shared().Focus(this);
  else if (isSelected())
    ui::UiSystem::Shared().Focus(nullptr);
  ShowText();
}

std::string UIInput::Validated(std::string_view text) const {
  std::string out;
  for (char c : text) {
    // The cctype functions are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    const auto u = static_cast<unsigned char>(c);
    switch (validation) {
      case Validation::None:
        if (c != '\n' && c != '\r') out += c;
        break;
      case Validation::Integer:
        // A minus passes only as the first kept character: "1-2" becomes "12". A lone "-" passes
        // too, so the value need not parse as a number.
        if (std::isdigit(u) || (c == '-' && out.empty())) out += c;
        break;
      case Validation::Alphanumeric:
        if (std::isalnum(u)) out += c;
        break;
      case Validation::Username:
        if (std::isalnum(u)) out += static_cast<char>(std::tolower(u));
        break;
    }
  }
  // The limit counts characters, not bytes, and applies after filtering: with Integer and a limit
  // of 3, "1a2b34" gives "123". Zero or less means no limit.
  if (characterLimit > 0 && Utf8Length(out) > static_cast<size_t>(characterLimit))
    out = Utf8Prefix(out, static_cast<size_t>(characterLimit));
  return out;
}

void UIInput::SetValue(std::string_view text) {
  std::string next = Validated(text);
  // Compared after validation, so input that is filtered away entirely does not fire onChange.
  if (next == value) return;
  value = std::move(next);
  // The value and the label are both updated before the handlers run, so they see the new state.
  ShowText();
  Fire<>(onChange);
}

void UIInput::Insert(std::string_view text) {
  // The joined text is validated as a whole, so the limit covers old and new text together and a
  // minus after digits is dropped.
  SetValue(value + std::string(text));
}

void UIInput::Backspace() {
  if (value.empty()) return;
  size_t cut = value.size() - 1;
  while (cut > 0 && (value[cut] & 0xC0) == 0x80) --cut;
  // The view points into value itself; this works because SetValue() builds the new string before
  // replacing value.
  SetValue(std::string_view(value).substr(0, cut));
}

void UIInput::Submit() {
  Fire<>(onSubmit);
}

void UIInput::ShowText() {
  UILabel* shown = label.get();
  if (!shown) return;
  const bool placeholder = value.empty() && !isSelected();
  shown->text = placeholder ? defaultText : value;
  shown->color = placeholder ? defaultColor : activeColor;
}

void UIInput::LateUpdate() {
  // Refreshing every frame picks up focus changes that did not go through SetSelected().
  ShowText();
}

void UIInput::OnDisable() {
  if (isSelected()) ui::UiSystem::Shared().Focus(nullptr);
}

// --- Layouts ------------------------------------------------------------------------------------

namespace {

std::vector<GameObject*> ActiveChildren(const GameObject* parent) {
  std::vector<GameObject*> children;
  for (size_t i = 0; i < parent->childCount(); ++i)
    if (parent->GetChild(i)->activeSelf()) children.push_back(parent->GetChild(i));
  return children;
}

}  // namespace

void UIGrid::Reposition() {
  const std::vector<GameObject*> children = ActiveChildren(gameObject());
  // With no children and no maxPerLine, perLine would be zero and the division below would fail.
  if (children.empty()) return;
  const int count = static_cast<int>(children.size());
  const int perLine = maxPerLine > 0 ? maxPerLine : count;
  // Rounds up: 7 children at 3 per line need 3 lines.
  const int lines = (count + perLine - 1) / perLine;
  const int across = std::min(count, perLine);
  const bool horizontal = arrangement == Arrangement::Horizontal;
  const int columns = horizontal ? across : lines;
  const int rows = horizontal ? lines : across;
  // Half the span between the outer cell centres: 3 columns of width 100 start at -100 and end at
  // 100.
  const float x0 = centered ? -(columns - 1) * cellWidth / 2 : 0;
  const float y0 = centered ? (rows - 1) * cellHeight / 2 : 0;
  for (int i = 0; i < count; ++i) {
    const int along = i % perLine, line = i / perLine;
    const int column = horizontal ? along : line;
    const int row = horizontal ? line : along;
    Vector3& p = children[i]->transform.localPosition;
    p.x = x0 + column * cellWidth;
    p.y = y0 - row * cellHeight;
  }
}

void UITable::Reposition() {
  const std::vector<GameObject*> children = ActiveChildren(gameObject());
  // At least one per row, or the row loop below would never advance.
  const int perRow = std::max(1, columns);
  std::vector<Vector2> mins(children.size()), maxs(children.size());
  float columnWidth = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    // All children are measured before any is placed, because every column takes the width of the
    // widest child.
    ui::WidgetBounds(children[i], mins[i], maxs[i]);
    columnWidth = std::max(columnWidth, maxs[i].x - mins[i].x);
  }
  float top = 0;
  for (size_t rowStart = 0; rowStart < children.size(); rowStart += perRow) {
    float rowHeight = 0;
    for (size_t i = rowStart; i < std::min(children.size(), rowStart + perRow); ++i) {
      const int column = static_cast<int>(i - rowStart);
      Vector3& p = children[i]->transform.localPosition;
      // Aligns the left edge of the child's bounds, not its origin: column 1 with width 100,
      // padding 10 and a minimum of -40 puts the origin at 150 and the edge at 110.
      p.x = column * (columnWidth + padding.x) - mins[i].x;
      p.y = top - maxs[i].y;
      rowHeight = std::max(rowHeight, maxs[i].y - mins[i].y);
    }
    top -= rowHeight + padding.y;
  }
}

// --- Scroll views -------------------------------------------------------------------------------

void UIScrollView::MoveRelative(Vector3 delta) {
  transform().localPosition = transform().localPosition + delta;
  if (auto* panel = GetComponent<UIPanel>()) {
    const Vector3 s = transform().localScale;
    // The clip window shifts against the move, so it stays put on screen while the content slides.
    // The offset is in local units: at scale 2, a move of 10 changes it by 5.
    panel->clipOffset.x -= s.x != 0 ? delta.x / s.x : 0;
    panel->clipOffset.y -= s.y != 0 ? delta.y / s.y : 0;
  }
}

void UIScrollView::ContentBounds(Vector2& min, Vector2& max) const {
  ui::WidgetBounds(gameObject(), min, max);
}

void UIScrollView::BeginDrag() {
  held_ = true;
  isDragging = true;
}
void UIScrollView::EndDrag() {
  held_ = false;
  // A wheel step from this frame keeps isDragging set until LateUpdate() clears it.
  isDragging = wheeling_;
}

void UIScrollView::Scroll(Vector2 delta) {
  // The wheel has no release event, so this flag marks the view as dragging until LateUpdate().
  wheeling_ = true;
  isDragging = true;
  Drag(delta);
}

void UIScrollView::LateUpdate() {
  if (!wheeling_) return;
  wheeling_ = false;
  isDragging = held_;
}

void UIScrollView::Drag(Vector2 delta) {
  const GameObject* parent = gameObject()->parent();
  // The delta comes in canvas units but localPosition is in the parent's: under a parent scale of
  // 2, a drag of 10 moves 5.
  const Vector3 parentScale = parent ? parent->WorldScale() : Vector3{1, 1, 1};
  Vector3 move{parentScale.x != 0 ? delta.x / parentScale.x : 0,
               parentScale.y != 0 ? delta.y / parentScale.y : 0, 0};
  if (movement == Movement::Vertical) move.x = 0;
  if (movement == Movement::Horizontal) move.y = 0;
  const auto* panel = GetComponent<UIPanel>();
  if (restrictWithinPanel && panel && panel->clipping) {
    Vector2 contentMin, contentMax;
    ContentBounds(contentMin, contentMax);
    const Vector3 s = transform().localScale;
    // The window, in content space, after the move must stay inside the content.
    auto clamp = [](float d, float scale, float windowMin, float windowMax, float cMin,
                    float cMax) {
      if (scale == 0) return 0.0f;
      // Moving by d shifts the window by -d / scale within the content. With scale 1, window
      // -50..50 and content -50..250, d may run from -200 to 0.
      const float lo = (windowMax - cMax) * scale, hi = (windowMin - cMin) * scale;
      // Content smaller than the window gives lo > hi, which std::clamp does not allow; lo then
      // lines up the maximum edges, which is the top on the vertical axis.
      return lo > hi ? lo : std::clamp(d, lo, hi);
    };
    const float cx = panel->clipCenter.x + panel->clipOffset.x;
    const float cy = panel->clipCenter.y + panel->clipOffset.y;
    move.x = clamp(move.x, s.x, cx - panel->clipSize.x / 2, cx + panel->clipSize.x / 2,
                   contentMin.x, contentMax.x);
    move.y = clamp(move.y, s.y, cy - panel->clipSize.y / 2, cy + panel->clipSize.y / 2,
                   contentMin.y, contentMax.y);
    // The clamp can turn a zero move into a nonzero one, so the locked axis is cleared again.
    if (movement == Movement::Vertical) move.x = 0;
    if (movement == Movement::Horizontal) move.y = 0;
  }
  MoveRelative(move);
}

}  // namespace tarn

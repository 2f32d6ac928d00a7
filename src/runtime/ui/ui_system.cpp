/*
 * Works out from the scene what a pointer hits and what is drawn, and holds the gesture in
 * progress, the focused input and a queue of alerts. A walk of the active objects carries panel
 * depth and clipping down the tree; hit testing and the draw list share it and its ordering, so a
 * tap goes to what lies on top. A press picks a scroll view, moving far enough turns it into a
 * drag, and a release ends the drag or taps. An open alert takes the taps from the scene and is
 * drawn after it.
 */
#include "runtime/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/alerts.h"
#include "runtime/engine/engine.h"
#include "runtime/ui/sprite_atlas.h"

namespace tarn::ui {
namespace {

constexpr float kDragThreshold = 12;  // canvas units a press may move and still be a tap

// Edges count as inside. Two rects that do not meet intersect to one with min beyond max, which
// contains no point, so an empty clip needs no flag of its own.
struct Rect {
  Vector2 min, max;
  bool Contains(Vector2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  Rect Intersect(const Rect& o) const {
    return {{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
            {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
  }
};

Rect CenteredRect(Vector2 center, Vector2 size) {
  return {{center.x - size.x / 2, center.y - size.y / 2},
          {center.x + size.x / 2, center.y + size.y / 2}};
}

// The panel context of an object during a walk of the tree.
struct Layer {
  int panelDepth = 0;
  bool clipped = false;
  Rect clip{};
};

// The layer is passed by value, so a panel affects itself and its descendants but not its
// siblings. A nested panel's depth replaces the outer one, while a panel without clipping keeps
// the clip it inherits.
Layer Enter(const GameObject& o, Layer layer) {
  const auto* panel = o.GetComponent<UIPanel>();
  if (!panel) return layer;
  layer.panelDepth = panel->depth;
  if (panel->clipping) {
    const Vector3 at = o.WorldPosition(), scale = o.WorldScale();
    const Vector2 center{at.x + (panel->clipCenter.x + panel->clipOffset.x) * scale.x,
                         at.y + (panel->clipCenter.y + panel->clipOffset.y) * scale.y};
    // A mirrored object has a negative scale; without fabs the corners would swap and the clip
    // would contain nothing.
    const Rect clip = CenteredRect(
        center, {panel->clipSize.x * std::fabs(scale.x), panel->clipSize.y * std::fabs(scale.y)});
    // A nested window can only narrow the outer one: 0 to 100 inside 50 to 200 leaves 50 to 100.
    layer.clip = layer.clipped ? layer.clip.Intersect(clip) : clip;
    layer.clipped = true;
  }
  return layer;
}

// Visits every active object in scene order with its layer.
template <class F>
void WalkActive(const GameObject& o, Layer layer, F& visit) {
  // Returning before the loop leaves out the children too, so an inactive object takes its whole
  // subtree out of drawing and hit testing.
  if (!o.activeSelf()) return;
  layer = Enter(o, layer);
  visit(o, layer);
  for (size_t i = 0; i < o.childCount(); ++i) WalkActive(*o.GetChild(i), layer, visit);
}

template <class F>
void WalkScene(F&& visit) {
  for (GameObject* root : engine::Engine::Current().Roots()) WalkActive(*root, Layer{}, visit);
}

// The lowest int means that the object has no widget; TapDepth depends on it to tell this from a
// real depth.
int HighestWidgetDepth(const GameObject& o) {
  int best = std::numeric_limits<int>::min();
  for (const auto& c : o.components())
    if (const auto* w = dynamic_cast<const UIWidget*>(c.get())) best = std::max(best, w->depth);
  return best;
}

// The depth a tap area competes with: its own widgets', else the highest below it.
int TapDepth(const GameObject& o) {
  // An area without widgets whose children have depths 3 and 7 competes with 7. A widget of its
  // own with depth 2 settles it at 2, whatever lies below.
  int depth = HighestWidgetDepth(o);
  if (depth != std::numeric_limits<int>::min()) return depth;
  for (size_t i = 0; i < o.childCount(); ++i)
    if (o.GetChild(i)->activeSelf()) depth = std::max(depth, TapDepth(*o.GetChild(i)));
  return depth == std::numeric_limits<int>::min() ? 0 : depth;
}

Vector2 Canvas(Vector3 v) {
  return {v.x, v.y};
}

// Canvas units of text are a rough guide for laying out alerts without font metrics.
int EstimateLines(const std::string& text, float fontSize, float width) {
  // At size 30 and width 520 a character counts as 15.6 units, so 33 fit on a line and a paragraph
  // of 70 takes 3 lines. Length is counted in bytes, so text with multi-byte characters is
  // estimated longer than it looks.
  const int perLine = std::max(1, static_cast<int>(width / (fontSize * 0.52f)));
  int lines = 0;
  size_t start = 0;
  // The <= lets the empty piece after a final newline count as a line, and gives empty text one
  // line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const int length = static_cast<int>(end - start);
    lines += std::max(1, (length + perLine - 1) / perLine);
    start = end + 1;
  }
  return lines;
}

constexpr Color kAlertDim{0.02f, 0.06f, 0.08f, 0.55f};
constexpr Color kAlertPanel{0.98f, 0.96f, 0.91f, 1};
constexpr Color kAlertText{0.13f, 0.16f, 0.18f, 1};
constexpr Color kAlertButton{0.09f, 0.38f, 0.42f, 1};
constexpr float kAlertWidth = 600, kAlertTitleSize = 36, kAlertMessageSize = 30;
constexpr Vector2 kAlertButtonSize{250, 88};

}  // namespace

// ShownFrame decides with this whether to draw again, so a new field of DrawItem must be compared
// here too, or a change in it alone would not reach the screen. Numbers are compared exactly, so
// the smallest movement counts as a difference.
bool operator==(const DrawItem& a, const DrawItem& b) {
  auto same = [](Vector2 p, Vector2 q) { return p.x == q.x && p.y == q.y; };
  return a.kind == b.kind && same(a.center, b.center) && same(a.size, b.size) &&
         a.color == b.color && a.cornerRadius == b.cornerRadius && a.spritePath == b.spritePath &&
         a.fillType == b.fillType && a.fillDirection == b.fillDirection &&
         a.fillAmount == b.fillAmount && a.text == b.text && a.fontSize == b.fontSize &&
         a.bold == b.bold && a.alignment == b.alignment && a.wrap == b.wrap &&
         a.lineSpacing == b.lineSpacing && a.shadow == b.shadow && a.shadowColor == b.shadowColor &&
         a.caret == b.caret && same(a.lineStart, b.lineStart) && same(a.lineEnd, b.lineEnd) &&
         a.lineWidth == b.lineWidth && a.clipped == b.clipped && same(a.clipMin, b.clipMin) &&
         same(a.clipMax, b.clipMax);
}

// Gives the bounds in root's own units: with root at x 100 and scale 2, an edge at world x 160
// becomes 30. Disabled widgets count and clipping is ignored. When no active object holds a
// widget, both corners are zero.
void WidgetBounds(const GameObject* root, Vector2& min, Vector2& max) {
  const Vector3 origin = root->WorldPosition(), scale = root->WorldScale();
  bool any = false;
  auto include = [&](Vector2 world) {
    const Vector2 local{scale.x != 0 ? (world.x - origin.x) / scale.x : 0,
                        scale.y != 0 ? (world.y - origin.y) / scale.y : 0};
    // The first point sets both corners, because what the caller passed in must not take part in
    // the min and max.
    if (!any) {
      min = max = local;
      any = true;
      return;
    }
    min = {std::min(min.x, local.x), std::min(min.y, local.y)};
    max = {std::max(max.x, local.x), std::max(max.y, local.y)};
  };
  auto visit = [&](const GameObject& o, const Layer&) {
    for (const auto& c : o.components()) {
      const auto* w = dynamic_cast<const UIWidget*>(c.get());
      if (!w) continue;
      const Vector3 at = o.WorldPosition(), s = o.WorldScale();
      // A line is measured by its two end points; its width and height, and the thickness of the
      // stroke, play no part.
      if (const auto* line = dynamic_cast<const LineRenderer*>(w)) {
        include({at.x + line->start.x * s.x, at.y + line->start.y * s.y});
        include({at.x + line->end.x * s.x, at.y + line->end.y * s.y});
        continue;
      }
      const Rect r =
          CenteredRect(Canvas(at), {w->width * std::fabs(s.x), w->height * std::fabs(s.y)});
      include(r.min);
      include(r.max);
    }
  };
  WalkActive(*root, Layer{}, visit);
  if (!any) min = max = {0, 0};
}

UiSystem& UiSystem::Shared() {
  static UiSystem system;
  return system;
}

GameObject* UiSystem::HitTest(Vector2 p) const {
  // An alert is modal: while one is open, nothing in the scene can be hit.
  if (!alerts_.empty()) return nullptr;
  GameObject* best = nullptr;
  std::pair<int, int> bestKey{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
  WalkScene([&](const GameObject& o, const Layer& layer) {
    const auto* area = o.GetComponent<BoxCollider>();
    if (!area || !area->enabled()) return;
    const Vector3 at = o.WorldPosition(), s = o.WorldScale();
    const Vector2 size{area->size.x * std::fabs(s.x), area->size.y * std::fabs(s.y)};
    if (size.x <= 0 || size.y <= 0) return;
    const Rect r = CenteredRect({at.x + area->center.x * s.x, at.y + area->center.y * s.y}, size);
    // A part scrolled out of its panel's window is not drawn there, so it must not take taps
    // either.
    if (!r.Contains(p) || (layer.clipped && !layer.clip.Contains(p))) return;
    // Panel depth is compared first: an area of depth 0 in panel 2 beats one of depth 50 in panel
    // 1.
    const std::pair<int, int> key{layer.panelDepth, TapDepth(o)};
    if (key >= bestKey) {  // later in scene order wins a tie: it is drawn on top
      bestKey = key;
      best = const_cast<GameObject*>(&o);
    }
  });
  return best;
}

void UiSystem::Tap(Vector2 p) {
  if (!alerts_.empty()) {
    const AlertLayout layout = LayoutTopAlert();
    for (size_t i = 0; i < layout.buttonCenters.size(); ++i)
      if (CenteredRect(layout.buttonCenters[i], layout.buttonSize).Contains(p)) {
        // This takes the alert off the queue, so the loop must not go on: its index belongs to the
        // buttons just closed.
        PressAlertButton(alerts_.front().buttons[i]);
        return;
      }
    // A tap beside the buttons is swallowed, and the alert stays open.
    return;
  }
  TapObject(HitTest(p));
}

void UiSystem::TapObject(GameObject* receiver) {
  // Any tap that does not land on the focused input's own object takes its focus away, a tap on
  // nothing included. This happens before the listeners run, so one of them may set a new focus.
  if (UIInput* input = focused_.get(); input && input->gameObject() != receiver) Focus(nullptr);
  if (!receiver) return;
  // A tap handler may add or destroy components, so the loop runs over references gathered
  // beforehand and skips those that have become null.
  std::vector<Ref<Component>> listeners;
  for (const auto& c : receiver->components()) listeners.emplace_back(c.get());
  for (const Ref<Component>& ref : listeners)
    if (Component* c = ref.get()) c->OnTap();
}

UIScrollView* UiSystem::ScrollViewAt(Vector2 p) const {
  if (!alerts_.empty()) return nullptr;
  if (GameObject* hit = HitTest(p))
    if (auto* view = hit->GetComponentInParent<UIScrollView>()) return view;
  // The scroll view's empty space, inside its window, moves it too.
  UIScrollView* found = nullptr;
  // A scroll view counts only when a panel on it or above it clips, since that clip is the window
  // tested. Of several, the last in scene order is kept.
  WalkScene([&](const GameObject& o, const Layer& layer) {
    if (auto* view = o.GetComponent<UIScrollView>();
        view && layer.clipped && layer.clip.Contains(p))
      found = const_cast<UIScrollView*>(view);
  });
  return found;
}

void UiSystem::PointerDown(Vector2 p) {
  pointerDown_ = true;
  dragging_ = false;
  downAt_ = lastAt_ = p;
  // The view is chosen once, at the press, so a drag goes on even when the pointer leaves the
  // view's window.
  dragged_ = ScrollViewAt(p);
}

void UiSystem::Wheel(Vector2 p, Vector2 delta) {
  if (UIScrollView* view = ScrollViewAt(p)) view->Scroll(delta);
}

void UiSystem::PointerMove(Vector2 p) {
  if (!pointerDown_) return;
  UIScrollView* view = dragged_.get();
  // Distance is measured from the press, not from the last move, so slow movement adds up: three
  // moves of 5 units reach 15 and start a drag, while exactly 12 does not.
  if (!dragging_ && view && std::hypot(p.x - downAt_.x, p.y - downAt_.y) > kDragThreshold) {
    dragging_ = true;
    view->BeginDrag();
  }
  // Only the step since the last move is passed on. In the case of three moves of 5 the view
  // shifts by 5, not 15, so it does not jump when the drag begins.
  if (dragging_ && view) view->Drag({p.x - lastAt_.x, p.y - lastAt_.y});
  lastAt_ = p;
}

void UiSystem::PointerUp(Vector2 p) {
  if (!pointerDown_) return;
  pointerDown_ = false;
  if (dragging_) {
    dragging_ = false;
    if (UIScrollView* view = dragged_.get()) view->EndDrag();
    return;
  }
  // Without a scroll view under the press no drag starts, so the release taps at its own position
  // however far the pointer has moved.
  Tap(p);
}

void UiSystem::Focus(UIInput* input) {
  UIInput* previous = focused_.get();
  // The new focus is stored before the old input is told, so code run by SetSelected already finds
  // it in place.
  focused_ = input;
  if (previous && previous != input) previous->SetSelected(false);
}

void UiSystem::TypeText(std::string_view text) {
  if (UIInput* input = focused_.get()) input->Insert(text);
}

void UiSystem::Backspace() {
  if (UIInput* input = focused_.get()) input->Backspace();
}

void UiSystem::Enter() {
  if (UIInput* input = focused_.get()) input->Submit();
}

// Alerts wait in line and close in order of arrival. LayoutTopAlert has places for one or two
// buttons, so an empty list gets "OK" and a third button is dropped.
void UiSystem::ShowAlert(Alert alert) {
  if (alert.buttons.empty()) alert.buttons.push_back("OK");
  if (alert.buttons.size() > 2) alert.buttons.resize(2);
  alerts_.push_back(std::move(alert));
}

bool UiSystem::PressAlertButton(std::string_view button) {
  if (alerts_.empty()) return false;
  const auto& buttons = alerts_.front().buttons;
  if (std::find(buttons.begin(), buttons.end(), button) == buttons.end()) return false;
  // The alert leaves the queue before its callback runs, so the callback may show another one.
  // Moving it keeps the button strings where they are, so a view of one of them, as Tap passes,
  // stays valid until closing is destroyed.
  Alert closing = std::move(alerts_.front());
  alerts_.erase(alerts_.begin());
  if (closing.callback) closing.callback(std::string(button));
  return true;
}

// Both Tap and CollectDrawList take their positions from here, so the buttons drawn are the
// buttons that can be pressed. The panel is centered on the canvas origin with y pointing up.
AlertLayout UiSystem::LayoutTopAlert() const {
  AlertLayout layout;
  const Alert* alert = TopAlert();
  if (!alert) return layout;
  const float inner = kAlertWidth - 80;
  const float titleHeight = alert->title.empty() ? 0 : kAlertTitleSize * 1.6f;
  layout.messageHeight =
      alert->message.empty()
          ? 0
          : EstimateLines(alert->message, kAlertMessageSize, inner) * kAlertMessageSize * 1.3f;
  // With a title and one line of message this is 48 + 57.6 + 39 + 40 + 88 + 40 = 312.6. The title
  // is then centered at 79.5, the message at 31.2 and the buttons at -72.3, which leaves the gap
  // of 40 above them.
  const float height = 48 + titleHeight + layout.messageHeight + 40 + kAlertButtonSize.y + 40;
  layout.panelSize = {kAlertWidth, height};
  layout.panelCenter = {0, 0};
  const float top = height / 2 - 48;
  layout.titleY = top - titleHeight / 2;
  layout.messageY = top - titleHeight - layout.messageHeight / 2;
  layout.buttonSize = kAlertButtonSize;
  const float buttonY = -height / 2 + 40 + kAlertButtonSize.y / 2;
  if (alert->buttons.size() == 1) {
    layout.buttonCenters = {{0, buttonY}};
  } else {
    // The centers lie at -145 and 145, which puts 40 units between the buttons and makes the pair
    // 540 wide inside the panel's 600.
    const float dx = kAlertButtonSize.x / 2 + 20;
    layout.buttonCenters = {{-dx, buttonY}, {dx, buttonY}};
  }
  return layout;
}

// Gathers the visible widgets with their sort keys, orders them from back to front, then appends
// the top alert. Reading order is drawing order, so a later item covers an earlier one.
std::vector<DrawItem> UiSystem::CollectDrawList() const {
  struct Keyed {
    int panelDepth, depth;
    size_t order;
    DrawItem item;
  };
  std::vector<Keyed> keyed;
  WalkScene([&](const GameObject& o, const Layer& layer) {
    for (const auto& c : o.components()) {
      const auto* w = dynamic_cast<const UIWidget*>(c.get());
      if (!w || !w->enabled()) continue;
      DrawItem item;
      const Vector3 at = o.WorldPosition(), s = o.WorldScale();
      item.center = Canvas(at);
      item.size = {w->width * s.x, w->height * s.y};
      item.color = w->FinalColor();
      item.clipped = layer.clipped;
      item.clipMin = layer.clip.min;
      item.clipMax = layer.clip.max;
      if (item.color.a <= 0) continue;
      if (const auto* sprite = dynamic_cast<const UISprite*>(w)) {
        item.kind = DrawItem::Kind::Sprite;
        item.spritePath = SpriteAtlas::Shared().Lookup(sprite->spriteName).path;
        // A name without a usable file has an empty path and draws nothing; the atlas remembers
        // the miss, so it is not searched for again each frame.
        if (item.spritePath.empty()) continue;
        item.fillType = sprite->type;
        item.fillDirection = sprite->fillDirection;
        item.fillAmount = sprite->fillAmount;
      } else if (const auto* label = dynamic_cast<const UILabel*>(w)) {
        const UIInput* input = focused_.get();
        // The focused input's label is kept even when its text is empty, so that the caret still
        // has an item to appear in.
        item.caret = input && input->label.get() == label;
        if (label->text.empty() && !item.caret) continue;
        item.kind = DrawItem::Kind::Label;
        item.text = label->text;
        item.fontSize = label->fontSize * std::fabs(s.y);
        item.bold = label->bold;
        item.alignment = label->alignment;
        item.wrap = label->wrap;
        item.lineSpacing = label->lineSpacing;
        item.shadow = label->shadow;
        item.shadowColor = label->shadowColor;
      } else if (const auto* line = dynamic_cast<const LineRenderer*>(w)) {
        item.kind = DrawItem::Kind::Line;
        item.lineStart = {at.x + line->start.x * s.x, at.y + line->start.y * s.y};
        item.lineEnd = {at.x + line->end.x * s.x, at.y + line->end.y * s.y};
        item.lineWidth = line->lineWidth * std::fabs(s.x);
      } else {
        continue;
      }
      // A line is placed by its end points, so it may have no size of its own.
      if (item.size.x == 0 && item.size.y == 0 && item.kind != DrawItem::Kind::Line) continue;
      keyed.push_back({layer.panelDepth, w->depth, keyed.size(), std::move(item)});
    }
  });
  // On equal depths the order of the walk is kept, so the later object is drawn on top, which
  // matches how HitTest settles a tie.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return std::tie(a.panelDepth, a.depth) < std::tie(b.panelDepth, b.depth);
  });
  std::vector<DrawItem> items;
  items.reserve(keyed.size() + 8);
  for (Keyed& k : keyed) items.push_back(std::move(k.item));

  if (const Alert* alert = TopAlert()) {
    const AlertLayout layout = LayoutTopAlert();
    auto rect = [&](Vector2 center, Vector2 size, Color color, float radius) {
      DrawItem r;
      r.kind = DrawItem::Kind::Rect;
      r.center = center;
      r.size = size;
      r.color = color;
      r.cornerRadius = radius;
      items.push_back(std::move(r));
    };
    auto text = [&](Vector2 center, Vector2 size, const std::string& s, float fontSize, bool bold,
                    Color color) {
      DrawItem t;
      t.kind = DrawItem::Kind::Label;
      t.center = center;
      t.size = size;
      t.text = s;
      t.fontSize = fontSize;
      t.bold = bold;
      t.wrap = true;
      t.lineSpacing = 1.3f;
      t.color = color;
      items.push_back(std::move(t));
    };
    // Added after the sort, so no panel depth can lift a widget above the alert. The dimming comes
    // first, then the panel, then its texts and buttons.
    rect({0, 0}, {kCanvasWidth, kCanvasHeight}, kAlertDim, 0);
    rect(layout.panelCenter, layout.panelSize, kAlertPanel, 28);
    const float inner = layout.panelSize.x - 80;
    if (!alert->title.empty())
      text({0, layout.titleY}, {inner, kAlertTitleSize * 1.6f}, alert->title, kAlertTitleSize, true,
           kAlertText);
    if (!alert->message.empty())
      text({0, layout.messageY}, {inner, layout.messageHeight}, alert->message, kAlertMessageSize,
           false, kAlertText);
    // The layout gives as many centers as ShowAlert left buttons, so the index fits both lists.
    for (size_t i = 0; i < layout.buttonCenters.size(); ++i) {
      rect(layout.buttonCenters[i], layout.buttonSize, kAlertButton, 22);
      text(layout.buttonCenters[i], layout.buttonSize, alert->buttons[i], 32, true, Color::White());
    }
  }
  return items;
}

}  // namespace tarn::ui

namespace tarn {

void ShowAlert(std::string title, std::string message, std::vector<std::string> buttons,
               std::function<void(const std::string&)> callback) {
  ui::UiSystem::Shared().ShowAlert(
      {std::move(title), std::move(message), std::move(buttons), std::move(callback)});
}

// False inside an alert's own callback unless another alert is waiting, since the closed one has
// already left the queue.
bool IsAlertOpen() {
  return ui::UiSystem::Shared().TopAlert() != nullptr;
}

}  // namespace tarn

// The UI runtime shared by the desktop and headless backends: hit-testing and taps, drags of
// scroll views, keyboard focus, the open alerts, and the list of things to draw.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace tarn::ui {

// One thing to draw, in canvas units (origin at the centre, y up), in drawing order.
struct DrawItem {
  enum class Kind { Rect, Sprite, Label, Line };
  Kind kind = Kind::Rect;
  Vector2 center{};
  Vector2 size{};
  Color color{};
  float cornerRadius = 0;  // Rect
  // Sprite
  std::string spritePath;
  UISprite::Type fillType = UISprite::Type::Simple;
  UISprite::FillDirection fillDirection = UISprite::FillDirection::Radial360;
  float fillAmount = 1;
  // Label
  std::string text;
  float fontSize = 0;
  bool bold = false;
  UILabel::Alignment alignment = UILabel::Alignment::Center;
  bool wrap = false;
  float lineSpacing = 1.2f;
  bool shadow = false;
  Color shadowColor{};
  bool caret = false;  // the label of the focused input field: a caret follows the text
  // Line
  Vector2 lineStart{}, lineEnd{};
  float lineWidth = 0;
  // Clipping by an enclosing panel
  bool clipped = false;
  Vector2 clipMin{}, clipMax{};
};

// Two items draw the same pixels.
bool operator==(const DrawItem& a, const DrawItem& b);

struct Alert {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
  std::function<void(const std::string&)> callback;
};

// Where the parts of the open alert are drawn, for drawing and for taps.
struct AlertLayout {
  Vector2 panelCenter{}, panelSize{};
  float titleY = 0, messageY = 0, messageHeight = 0;
  std::vector<Vector2> buttonCenters;
  Vector2 buttonSize{};
};

// The extent of the widgets under root, in root's local space (0,0 - 0,0 when it has none).
void WidgetBounds(const GameObject* root, Vector2& min, Vector2& max);

class UiSystem {
 public:
  static UiSystem& Shared();

  // The object whose tap area receives a tap at p (nullptr: none, or an alert is open).
  GameObject* HitTest(Vector2 p) const;
  // A tap at p: an open alert's button, or the receiving object's OnTap handlers.
  void Tap(Vector2 p);
  // A tap on a known receiver (the automation driver has already hit-tested it).
  void TapObject(GameObject* receiver);

  // Pointer gestures of a backend: a short press is a tap, a longer move drags a scroll view.
  void PointerDown(Vector2 p);
  void PointerMove(Vector2 p);
  void PointerUp(Vector2 p);
  bool PointerIsDown() const { return pointerDown_; }
  // The mouse wheel at p: the scroll view there moves by delta (canvas units, y up).
  void Wheel(Vector2 p, Vector2 delta);

  // Keyboard focus and typing.
  UIInput* FocusedInput() const { return focused_.get(); }
  void Focus(UIInput* input);
  void TypeText(std::string_view text);
  void Backspace();
  void Enter();

  // Alerts: the newest is on top and takes every tap until a button closes it.
  void ShowAlert(Alert alert);
  // The open alert; the ones shown after it wait behind it, in order.
  const Alert* TopAlert() const { return alerts_.empty() ? nullptr : &alerts_.front(); }
  bool PressAlertButton(std::string_view button);
  AlertLayout LayoutTopAlert() const;
  void CloseAllAlerts() { alerts_.clear(); }

  std::vector<DrawItem> CollectDrawList() const;

 private:
  // The scroll view that a press or the wheel at p moves (nullptr: none, or an alert is open).
  UIScrollView* ScrollViewAt(Vector2 p) const;

  Ref<UIInput> focused_;
  std::vector<Alert> alerts_;
  bool pointerDown_ = false;
  bool dragging_ = false;
  Vector2 downAt_{}, lastAt_{};
  Ref<UIScrollView> dragged_;
};

}  // namespace tarn::ui

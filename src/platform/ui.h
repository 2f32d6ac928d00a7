// The UI toolkit on the engine: widgets drawn on the 720 x 1280 canvas (origin at the centre,
// y up), tap areas, buttons, input fields, layouts, scroll views and tweens.
//
// Draw order: widgets belong to their nearest UIPanel (none: panel depth 0); they are drawn by
// panel depth, then widget depth, then scene order. Taps go to the front-most enabled tap area
// under the point in the same order; an open alert takes every tap.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace tarn {

inline constexpr float kCanvasWidth = 720;
inline constexpr float kCanvasHeight = 1280;

// Groups widgets: a draw layer with its own alpha and an optional clipping rectangle.
class UIPanel : public Component {
 public:
  int depth = 0;
  float alpha = 1;
  bool clipping = false;
  Vector2 clipCenter{};  // clip rectangle in the panel's local space, moved by clipOffset
  Vector2 clipSize{};
  Vector2 clipOffset{};
};

// Something drawn: a rectangle of width x height local units centred on its object.
class UIWidget : public Component {
 public:
  Color color = Color::White();
  int depth = 0;
  float width = 100;
  float height = 100;

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  void SetSize(float w, float h) {
    width = w;
    height = h;
  }
  // The colour drawn: own alpha times the alphas of the enclosing panels.
  Color FinalColor() const;
  UIPanel* Panel() const { return gameObject()->GetComponentInParent<UIPanel>(); }
};

// A sprite name as the atlas and the catalogues write them ("UserIcon_01", "computer_button 2"):
// 1 to 64 letters, digits, blanks, underscores and hyphens. Anything else (a path, a dot) names
// no sprite.
bool IsSpriteName(std::string_view name);

class UISprite : public UIWidget {
 public:
  enum class Type { Simple, Filled };
  // Filled sprites show a part of the image: a clockwise sweep from the top, or a bar.
  enum class FillDirection { Radial360, Horizontal, Vertical };

  std::string spriteName;
  Type type = Type::Simple;
  FillDirection fillDirection = FillDirection::Radial360;
  float fillAmount = 1;

  // The image's own size in canvas units (0 x 0 for an unknown sprite).
  Vector2 NaturalSize() const;
  void MakePixelPerfect();
};

class UILabel : public UIWidget {
 public:
  enum class Alignment { Left, Center, Right };

  std::string text;
  float fontSize = 32;
  bool bold = false;
  Alignment alignment = Alignment::Center;
  // Wrapped text breaks lines at the widget's width; otherwise a line too long is shrunk to fit.
  bool wrap = false;
  float lineSpacing = 1.2f;
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.45f};
};

// A straight stroke between two local points (board lines).
class LineRenderer : public UIWidget {
 public:
  Vector3 start{};
  Vector3 end{};
  float lineWidth = 6;
};

// A tap area of size x size local units centred on its object (plus center). A disabled or
// zero-size area takes no taps.
class BoxCollider : public Component {
 public:
  Vector2 size{100, 100};
  Vector2 center{};
};

// Makes an object tappable with handlers; every component of the tapped object also hears
// OnTap. "Enabled" for a button means it takes taps (its tap area is enabled).
class UIButton : public Component {
 public:
  std::vector<Callback<GameObject*>> onClick;

  void Awake() override;
  void OnTap() override;
  bool isEnabled() const;
  void SetIsEnabled(bool takesTaps);
  // Binds a handler, held weakly through its receiver.
  template <class T>
  void AddOnClick(T* receiver, void (T::*method)(GameObject*)) {
    onClick.emplace_back(receiver, method);
  }

 private:
  // The tap area, made to the widget's size when the object has none yet.
  BoxCollider* Area();
};

// A one-line text field. Tapping it gives it the keyboard focus; typing changes value.
class UIInput : public Component {
 public:
  enum class Validation { None, Integer, Alphanumeric, Username };

  std::string value;
  std::string defaultText;  // shown, greyed, while value is empty and the field has no focus
  Color defaultColor = Color::Grey(0.6f);
  Color activeColor = Color::Black();
  int characterLimit = 0;  // 0: no limit (counted in characters, not bytes)
  Validation validation = Validation::None;
  Ref<UILabel> label;
  std::vector<Callback<>> onSubmit;
  std::vector<Callback<>> onChange;

  bool isSelected() const;
  void SetSelected(bool selected);
  // Keyboard input while focused (the runtime and the automation driver call these).
  void Insert(std::string_view text);
  void Backspace();
  void Submit();
  // Replaces the text as if it had been typed (validation and limit applied, onChange fires).
  void SetValue(std::string_view text);

  void OnTap() override { SetSelected(true); }
  void LateUpdate() override;
  void OnDisable() override;

 private:
  std::string Validated(std::string_view text) const;
  void ShowText();
};

// Lays out the active children in cells, row by row from the top left (or centred).
class UIGrid : public Component {
 public:
  enum class Arrangement { Horizontal, Vertical };

  Arrangement arrangement = Arrangement::Horizontal;
  float cellWidth = 200;
  float cellHeight = 200;
  int maxPerLine = 0;  // 0: one line
  bool centered = false;

  void Reposition();
};

// Stacks the active children in rows of their own heights, downward from the top.
class UITable : public Component {
 public:
  int columns = 1;
  Vector2 padding{0, 0};

  void Reposition();
};

// Content that the player drags within a clipping panel on the same object. Moving the content
// moves this object and shifts the panel's clip offset back, so the visible window stays put.
class UIScrollView : public Component {
 public:
  enum class Movement { Vertical, Horizontal, Unrestricted };

  Movement movement = Movement::Vertical;
  bool isDragging = false;
  bool restrictWithinPanel = true;

  void MoveRelative(Vector3 delta);
  // A drag gesture (runtime input and the automation driver).
  void BeginDrag();
  void Drag(Vector2 delta);
  void EndDrag();
  // A turn of the mouse wheel: moves the content as a drag would, and counts as dragging until
  // the end of this frame, so that the reader takes over from anything scrolling it by itself.
  void Scroll(Vector2 delta);
  void LateUpdate() override;
  // The extent of the content in this object's local space (from its widgets).
  void ContentBounds(Vector2& min, Vector2& max) const;

 private:
  bool held_ = false;      // a pointer drags it
  bool wheeling_ = false;  // the wheel turned it this frame
};

// ---------------------------------------------------------------------------------------------
// Tweens: a tween component animates its own object; enabled means playing.

enum class Ease { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };
float Evaluate(Ease ease, float t);

class UITweener : public Component {
 public:
  enum class Style { Once, Loop, PingPong };

  Ease method = Ease::Linear;
  Style style = Style::Once;
  float duration = 1;
  float delay = 0;
  bool ignoreTimeScale = false;
  std::vector<Callback<>> onFinished;

  float tweenFactor() const { return factor_; }
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  // Back to the start value of the direction last played, without playing.
  void ResetToBeginning();
  // Shows the tween at a factor 0..1 of its curve.
  void Sample(float factor);

  void LateUpdate() override;

 protected:
  virtual void OnUpdate(float easedFactor) = 0;
  // Plays from the start over a new duration; a duration of 0 jumps to the end at once.
  void Restart(float newDuration);

 private:
  float factor_ = 0;
  float elapsedDelay_ = 0;
  bool forward_ = true;
};

class TweenPosition : public UITweener {
 public:
  Vector3 from{}, to{};
  // Tweens the object from where it is to pos, reusing its position tween if it has one.
  static TweenPosition* Begin(GameObject* object, float duration, Vector3 pos);

 protected:
  void OnUpdate(float f) override;
};

class TweenScale : public UITweener {
 public:
  Vector3 from{1, 1, 1}, to{1, 1, 1};
  static TweenScale* Begin(GameObject* object, float duration, Vector3 scale);

 protected:
  void OnUpdate(float f) override;
};

// Tweens the colour of the widgets on its object.
class TweenColor : public UITweener {
 public:
  Color from = Color::White(), to = Color::White();
  static TweenColor* Begin(GameObject* object, float duration, Color color);

 protected:
  void OnUpdate(float f) override;
};

// Tweens the alpha of the panel on its object, or else of its widgets.
class TweenAlpha : public UITweener {
 public:
  float from = 1, to = 1;
  static TweenAlpha* Begin(GameObject* object, float duration, float alpha);

 protected:
  void OnUpdate(float f) override;
};

// Counts the label on its object from one number to another.
class TweenLabelCounter : public UITweener {
 public:
  int from = 0, to = 0;
  static TweenLabelCounter* Begin(GameObject* object, float duration, int from, int to);

 protected:
  void OnUpdate(float f) override;
};

}  // namespace tarn

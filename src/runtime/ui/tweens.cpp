// Tweens: curves, playback (once, loop, ping-pong) and the animated properties.
#include <cmath>
#include <numbers>

#include "platform/ui.h"
#include "runtime/engine/engine.h"

namespace tarn {
namespace {

// Four pieces of one parabola, shifted so that they meet at 1. At t = 1/2.75 the first gives 1,
// and the second gives 0.25 + 0.75 = 1 as well, so the curve has no jump there.
float BounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// Keeps one tween of a type on an object, so two never write the same property. A reused tween
// keeps the settings that Restart leaves alone, such as style, delay and onFinished.
template <class T>
T* Reuse(GameObject* object) {
  T* tween = object->GetComponent<T>();
  return tween ? tween : object->AddComponent<T>();
}

std::vector<UIWidget*> WidgetsOn(GameObject* object) {
  std::vector<UIWidget*> widgets;
  for (const auto& c : object->components())
    if (auto* w = dynamic_cast<UIWidget*>(c.get())) widgets.push_back(w);
  return widgets;
}

// Whether playing on changes nothing: the tween goes from a value to the same value, so once it
// has shown that value, only its end (and its handlers) is left to come.
bool ChangesNothing(const UITweener& tween) {
  if (const auto* t = dynamic_cast<const TweenPosition*>(&tween)) return t->from == t->to;
  if (const auto* t = dynamic_cast<const TweenScale*>(&tween)) return t->from == t->to;
  if (const auto* t = dynamic_cast<const TweenColor*>(&tween)) return t->from == t->to;
  if (const auto* t = dynamic_cast<const TweenAlpha*>(&tween)) return t->from == t->to;
  if (const auto* t = dynamic_cast<const TweenLabelCounter*>(&tween)) return t->from == t->to;
  // A tween type not listed above counts as changing, which costs frames but never skips one it
  // needs.
  return false;
}

}  // namespace

// Halfway through, EaseIn gives about 0.29 and EaseOut about 0.71. BounceIn is BounceOut reversed
// in both time and value.
float Evaluate(Ease ease, float t) {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::EaseIn:
      return 1 - std::sin(0.5f * pi * (1 - t));
    case Ease::EaseOut:
      return std::sin(0.5f * pi * t);
    case Ease::EaseInOut:
      return t - std::sin(t * 2 * pi) / (2 * pi);
    case Ease::BounceIn:
      return 1 - BounceOut(1 - t);
    case Ease::BounceOut:
      return BounceOut(t);
  }
  return t;
}

// Goes on from the current factor, so turning a half-played tween round runs it back from where it
// stands. To start afresh, call ResetToBeginning after this, as it reads the direction set here.
void UITweener::Play(bool forward) {
  forward_ = forward;
  SetEnabled(true);
}

void UITweener::ResetToBeginning() {
  factor_ = forward_ ? 0.0f : 1.0f;
  elapsedDelay_ = 0;
  Sample(factor_);
}

void UITweener::Sample(float factor) {
  OnUpdate(Evaluate(method, factor));
}

void UITweener::LateUpdate() {
  const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  // A sleeping loop needs a frame from this tween only when it next changes what is drawn: at
  // once while it moves, at the end of its delay, and at its end when it changes nothing (never
  // for a loop that changes nothing).
  auto askForFrames = [this] {
    const float scale = ignoreTimeScale ? 1.0f : Time::timeScale();
    // At scale 0 scaled time stands still, so no frame would move the tween, and the division
    // below needs a scale above 0.
    if (scale <= 0) return;
    const bool waiting = elapsedDelay_ < delay, still = ChangesNothing(*this);
    if (!waiting && !still) {
      RequestFrame();
      return;
    }
    if (still && style != Style::Once) return;
    double left = waiting ? delay - elapsedDelay_ : 0;
    // With no delay, duration 2 and factor 0.25 going forward, 1.5 s are left. At time scale 0.5
    // the frame is asked for 3 s ahead, since the request is in unscaled time.
    if (still) left += (forward_ ? 1 - factor_ : factor_) * duration;
    engine::Engine& engine = engine::Engine::Current();
    engine.RequestFrameBy(engine.unscaledTime() + left / scale);
  };
  float step = dt;
  if (elapsedDelay_ < delay) {
    elapsedDelay_ += dt;
    if (elapsedDelay_ < delay) return askForFrames();
    // Only the part of the frame beyond the delay is played: with a delay of 0.5 and 0.4 already
    // waited, a frame of 0.3 s plays 0.2 s.
    step = elapsedDelay_ - delay;
  }
  const float amount = duration > 0 ? step / duration : 1.0f;
  factor_ += forward_ ? amount : -amount;
  bool finished = false;
  switch (style) {
    case Style::Once:
      if (forward_ ? factor_ >= 1 : factor_ <= 0) {
        factor_ = forward_ ? 1.0f : 0.0f;
        finished = true;
      }
      break;
    case Style::Loop:
      // Wraps in both directions: 1.25 becomes 0.25, and -0.25 becomes 0.75 when playing backward.
      factor_ -= std::floor(factor_);
      break;
    case Style::PingPong:
      if (factor_ > 1) {
        factor_ = 2 - factor_;
        forward_ = false;
      } else if (factor_ < 0) {
        factor_ = -factor_;
        forward_ = true;
      }
      break;
  }
  Sample(factor_);
  if (!finished) return askForFrames();
  // Disabling comes before the handlers, so a handler that plays this tween again is not undone.
  // They run from a copy, so they may also change onFinished.
  SetEnabled(false);
  const std::vector<Callback<>> handlers = onFinished;
  for (const auto& handler : handlers) handler();
}

// With a duration of zero or less the end value is applied at once and the tween is left disabled,
// without calling onFinished. Otherwise nothing is applied until the next LateUpdate.
void UITweener::Restart(float newDuration) {
  duration = newDuration;
  factor_ = 0;
  forward_ = true;
  elapsedDelay_ = 0;
  if (newDuration > 0) {
    SetEnabled(true);
    return;
  }
  Sample(1);
  SetEnabled(false);
}

TweenPosition* TweenPosition::Begin(GameObject* object, float duration, Vector3 pos) {
  auto* tween = Reuse<TweenPosition>(object);
  // Starting from the current position avoids a jump when a running tween is begun again. Both
  // ends must be set before Restart, which samples them at once when the duration is zero.
  tween->from = object->transform.localPosition;
  tween->to = pos;
  tween->Restart(duration);
  return tween;
}
void TweenPosition::OnUpdate(float f) {
  transform().localPosition = Vector3::Lerp(from, to, f);
}

TweenScale* TweenScale::Begin(GameObject* object, float duration, Vector3 scale) {
  auto* tween = Reuse<TweenScale>(object);
  tween->from = object->transform.localScale;
  tween->to = scale;
  tween->Restart(duration);
  return tween;
}
void TweenScale::OnUpdate(float f) {
  transform().localScale = Vector3::Lerp(from, to, f);
}

TweenColor* TweenColor::Begin(GameObject* object, float duration, Color color) {
  auto* tween = Reuse<TweenColor>(object);
  const auto* widget = object->GetComponent<UIWidget>();
  // The start color comes from one widget, while OnUpdate writes the blend to each widget on the
  // object.
  tween->from = widget ? widget->color : Color::White();
  tween->to = color;
  tween->Restart(duration);
  return tween;
}
void TweenColor::OnUpdate(float f) {
  for (UIWidget* w : WidgetsOn(gameObject())) w->color = Color::Lerp(from, to, f);
}

// The panel comes before the widgets here and in OnUpdate, so the start value is read from what
// will be written. With neither present, from keeps the value it had.
TweenAlpha* TweenAlpha::Begin(GameObject* object, float duration, float alpha) {
  auto* tween = Reuse<TweenAlpha>(object);
  if (const auto* panel = object->GetComponent<UIPanel>())
    tween->from = panel->alpha;
  else if (const auto* widget = object->GetComponent<UIWidget>())
    tween->from = widget->color.a;
  tween->to = alpha;
  tween->Restart(duration);
  return tween;
}
void TweenAlpha::OnUpdate(float f) {
  const float a = from + (to - from) * f;
  if (auto* panel = GetComponent<UIPanel>()) {
    panel->alpha = a;
    return;
  }
  for (UIWidget* w : WidgetsOn(gameObject())) w->color.a = a;
}

TweenLabelCounter* TweenLabelCounter::Begin(GameObject* object, float duration, int from, int to) {
  auto* tween = Reuse<TweenLabelCounter>(object);
  tween->from = from;
  tween->to = to;
  tween->Restart(duration);
  return tween;
}
void TweenLabelCounter::OnUpdate(float f) {
  // Rounds to the nearest number: from 10 to 20 at 0.46 shows 15, where a plain cast would show
  // 14.
  if (auto* label = GetComponent<UILabel>())
    label->text = std::to_string(static_cast<int>(std::lround(from + (to - from) * f)));
}

}  // namespace tarn

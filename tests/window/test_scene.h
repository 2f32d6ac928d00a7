// A small scene the window tests draw and the desktop bench idles on: a background, a sprite from
// an SVG of a known colour, a tinted half-transparent sprite, filled sprites, labels, a line, a
// clipped sprite, corner marks and a sprite whose file is missing. Each test may add a probe
// that runs a step of its own every frame.
#pragma once

#include <functional>
#include <string>

#include "platform/ui.h"

namespace tarn::test {

inline constexpr const char* kWindowTestScene = "WindowTest";

// Colours and places on the canvas that the tests check.
inline constexpr Color kBackground{0.10f, 0.20f, 0.40f, 1};
inline constexpr Color kSwatch{0xE0 / 255.0f, 0x4A / 255.0f, 0x2B / 255.0f, 1};  // swatch.svg
inline constexpr Vector2 kSwatchAt{-200, 400};
inline constexpr float kSwatchSize = 200;
inline constexpr Color kGlass{0.2f, 0.8f, 0.3f, 0.5f};
inline constexpr Vector2 kGlassAt{200, 400};
inline constexpr Color kTitleColor{1, 0.85f, 0.1f, 1};
inline constexpr Vector2 kTitleAt{0, 150};
inline constexpr Vector2 kTitleSize{600, 160};
inline constexpr Vector2 kLeftLabelAt{0, -20};
inline constexpr Vector2 kLeftLabelSize{600, 80};
inline constexpr Vector2 kLineFrom{-300, -250}, kLineTo{300, -250};
inline constexpr float kLineWidth = 16;
inline constexpr Color kRadialColor{1, 0, 1, 1};
inline constexpr Vector2 kRadialAt{-200, -450};
inline constexpr Color kFillBarColor{0, 1, 1, 1};
inline constexpr Vector2 kBarAt{200, -450};
inline constexpr Color kClippedColor{1, 0.5f, 0, 1};
inline constexpr Vector2 kClipAt{0, -580}, kClipSize{200, 40};
inline constexpr Color kCornerColor{1, 1, 1, 1};
inline constexpr float kCornerSize = 40;

// Runs its step in every Update with the number of that frame (1, 2, ...).
class FrameProbe : public Component {
 public:
  std::function<void(int frame)> step;
  int frames = 0;
  void Update() override {
    ++frames;
    if (step) step(frames);
  }
};

// Points the resources at the fixtures of the window tests.
void UseWindowFixtures();

// Registers the scene; `extend` (if set) adds objects of a test's own after the standard ones.
void RegisterWindowTestScene(std::function<void()> extend = {});

}  // namespace tarn::test

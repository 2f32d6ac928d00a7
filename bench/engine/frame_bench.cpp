// The cost of one headless frame of a scene the size of the match scene: 250 objects with
// sprites and labels, 20 running routines, 20 running tweens and a handful of per-frame updates.
#include <benchmark/benchmark.h>

#include "platform/ui.h"
#include "runtime/engine/engine.h"

namespace tarn {
namespace {

struct Pulse : Component {
  int beats = 0;
  Routine Beat(float period) {
    for (;;) {
      co_await WaitForSeconds{period};
      ++beats;
      co_await NextFrame{};
    }
  }
};

struct Poller : Component {
  int frames = 0;
  void Update() override {
    if (Input::GetBackKeyDown()) frames = 0;
    ++frames;
  }
};

void BuildScene() {
  GameObject* root = CreateObject("Root");
  root->AddComponent<UIPanel>();
  int made = 1;
  for (int group = 0; group < 10; ++group) {
    GameObject* panel = CreateObject("Group_" + std::to_string(group), root);
    ++made;
    for (int i = 0; made < 250 && i < 24; ++i, ++made) {
      GameObject* o = CreateObject("Item_" + std::to_string(i), panel);
      o->transform.localPosition = {float(i * 10), float(group * 40), 0};
      if (i % 2) {
        o->AddComponent<UISprite>()->spriteName = "board_point";
      } else {
        o->AddComponent<UILabel>()->text = "label";
      }
      if (i % 6 == 0) o->AddComponent<BoxCollider>();
    }
  }
  for (int i = 0; i < 20; ++i) {
    GameObject* o = CreateObject("Pulse_" + std::to_string(i), root);
    auto* pulse = o->AddComponent<Pulse>();
    pulse->StartCoroutine(pulse->Beat(0.05f + 0.01f * i));
    auto* tween = TweenPosition::Begin(o, 0.3f + 0.05f * i, {30, 0, 0});
    tween->style = UITweener::Style::PingPong;
    tween->method = Ease::EaseInOut;
  }
  for (int i = 0; i < 10; ++i)
    CreateObject("Poller_" + std::to_string(i), root)->AddComponent<Poller>();
}

void HeadlessFrame(benchmark::State& state) {
  engine::Engine engine;
  RegisterScene("Bench", BuildScene);
  engine.StartScene("Bench");
  for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60);  // past every first Start
  for (auto _ : state) engine.Frame(1.0 / 60);
  state.counters["objects"] = 250;
}
BENCHMARK(HeadlessFrame)->Unit(benchmark::kMicrosecond);

// The baseline: the fixed cost of a frame of an empty scene.
void EmptyFrame(benchmark::State& state) {
  engine::Engine engine;
  RegisterScene("Empty", [] {});
  engine.StartScene("Empty");
  for (auto _ : state) engine.Frame(1.0 / 60);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarn

BENCHMARK_MAIN();

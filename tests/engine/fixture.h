// A fresh engine per test, stepped on a virtual 60 Hz clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/engine/engine.h"

namespace tarn::testing {

class EngineTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  // Runs frames until the scaled clock has advanced by at least seconds.
  void Seconds(double seconds) {
    const double end = engine.unscaledTime() + seconds - 1e-9;
    while (engine.unscaledTime() < end) engine.Frame(kFrame);
  }

  std::vector<std::string> log;  // outlives the engine, whose teardown still reports hooks
  engine::Engine engine;
};

// Records its lifecycle calls into a shared log as "<name>.<hook>".
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>* out, std::string tag) : out_(out), tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const std::string& what) { out_->push_back(tag_ + "." + what); }

 private:
  std::vector<std::string>* out_;
  std::string tag_;
};

}  // namespace tarn::testing

// Runs an automation script against the running game on the virtual clock (or paced to the
// wall clock): acting commands take effect in the input phase of one frame, which then runs
// whole; checks and set-up run between frames.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "runtime/headless/headless_device.h"
#include "runtime/headless/recording_audio.h"
#include "runtime/headless/script.h"

namespace tarn::engine {
class Engine;
}

namespace tarn::headless {

class ScriptDriver {
 public:
  struct Setup {
    engine::Engine& engine;
    RecordingAudio& audio;
    HeadlessDevice& device;
    bool realtime = false;
    std::ostream& out;
    std::ostream& err;
  };
  explicit ScriptDriver(Setup setup) : s_(setup) {}

  // Exit status: 0 when every line held, 1 at the first failing line.
  int Run(const std::string& source, const std::string& fileName);

  // One frame of the virtual clock, with an optional action in its input phase.
  void Step(const std::function<void()>& input = {});

 private:
  struct Found {
    GameObject* object = nullptr;
    std::string error;  // "not found" or "ambiguous (N matches)"
  };
  struct Verdict {
    bool holds = false;
    std::string expected;
    std::string found;
    bool badPath = false;
  };

  std::optional<std::string> Execute(const ScriptLine& line);
  Verdict Check(const std::vector<std::string>& words, size_t from);
  Found Resolve(const std::string& path) const;
  std::optional<Vector2> TapPoint(GameObject* object, std::string& why) const;
  bool Tappable(GameObject* object, std::string& why) const;
  void AdvanceSeconds(double seconds);

  Setup s_;
  int64_t stepped_ = 0;
  double realtimeStart_ = 0;
};

}  // namespace tarn::headless

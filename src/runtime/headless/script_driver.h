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
  // The same for a script that arrives on a file descriptor (standard input): each line runs as
  // it arrives, so another program can drive the game and read what it prints (flushed after
  // every line). On the wall clock, frames go on while no line is waiting.
  int RunStream(int fd, const std::string& fileName);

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
  // Runs one parsed line; false (with the failure printed) when it fails.
  bool RunLine(const ScriptLine& line, const std::string& fileName, int& passed);

  Setup s_;
  int64_t stepped_ = 0;
  double realtimeStart_ = 0;
};

}  // namespace tarn::headless

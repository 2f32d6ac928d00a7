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
    // On the wall clock, how the time until the next frame is waited for: the thread sleeps,
    // unless the runtime has its own way (the browser draws the frame and yields to the page).
    std::function<void(double seconds)> wait = {};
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
  static constexpr double kFrameSeconds = 1.0 / 60.0;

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
  // A failing command's message ("what was expected / what was found"); nullopt when it ran.
  using Failure = std::optional<std::string>;

  // The language: every command and condition with its shape and what runs it.
  struct Command {
    Shape shape;
    Failure (ScriptDriver::*run)(const Args&);
  };
  struct Condition {
    Shape shape;
    void (ScriptDriver::*run)(const Args&, Verdict&);
  };
  static const std::vector<Command>& Commands();
  static const std::vector<Condition>& Conditions();
  static const Grammar& Language();

  // Commands (script_commands.cpp).
  Failure Expect(const Args& a);
  Failure Until(const Args& a);
  Failure Tap(const Args& a);
  Failure TapAt(const Args& a);
  Failure Drag(const Args& a);
  Failure Key(const Args& a);
  Failure TypeOrSubmit(const Args& a);
  Failure PressAlert(const Args& a);
  Failure Wait(const Args& a);
  Failure Frames(const Args& a);
  Failure PauseOrResume(const Args& a);
  Failure Network(const Args& a);
  Failure Reparent(const Args& a);
  Failure DestroyObject(const Args& a);
  Failure DumpTree(const Args& a);
  Failure Print(const Args& a);

  // Conditions (script_conditions.cpp): each fills in a verdict that expects the condition as
  // written and holds nothing yet.
  Verdict Check(const Args& a);
  void Not(const Args& a, Verdict& v);
  void SceneName(const Args& a, Verdict& v);
  void AlertShown(const Args& a, Verdict& v);
  void PlayedCount(const Args& a, Verdict& v);
  void MusicTrack(const Args& a, Verdict& v);
  void LastUrl(const Args& a, Verdict& v);
  void TimeScale(const Args& a, Verdict& v);
  void StoredValue(const Args& a, Verdict& v);
  void Missing(const Args& a, Verdict& v);
  void Exists(const Args& a, Verdict& v);
  void ActiveState(const Args& a, Verdict& v);
  void TapState(const Args& a, Verdict& v);
  void LabelText(const Args& a, Verdict& v);
  void SpriteName(const Args& a, Verdict& v);
  void WidgetColor(const Args& a, Verdict& v);
  void Placement(const Args& a, Verdict& v);
  void ParentName(const Args& a, Verdict& v);
  void ChildCount(const Args& a, Verdict& v);
  // The object a condition names, or nullptr with the verdict saying why.
  GameObject* Subject(const Args& a, Verdict& v) const;

  Found Resolve(const std::string& path) const;
  // The object at path, or nullptr with "PATH / why" in failure.
  GameObject* Target(const std::string& path, std::string& failure) const;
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

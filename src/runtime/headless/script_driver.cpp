/*
 * Runs a script against the game, either as a whole from a string or line by line from a file
 * descriptor. Both ways parse with the Grammar from Language and hand each parsed line to RunLine,
 * which finds the command's row and calls its method. Commands that need game time go through
 * Step, which advances one fixed frame and, in real time, holds it to the wall clock. Paths are
 * turned into objects by Resolve, on which the commands and conditions rely. A run ends at the
 * first failure with 1, or with 0 and a count of passed expectations.
 */
#include "runtime/headless/script_driver.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ostream>
#include <sstream>
#include <thread>

#include "platform/ui.h"
#include "runtime/engine/engine.h"
#include "runtime/ui/ui_system.h"

namespace tarn::headless {
namespace {

// Adds the object itself and goes on below a match, so nested objects of the same name are all
// found.
void CollectNamed(GameObject* o, const std::string& name, std::vector<GameObject*>& out) {
  if (o->name() == name) out.push_back(o);
  for (size_t i = 0; i < o->childCount(); ++i) CollectNamed(o->GetChild(i), name, out);
}

// The steady clock has no fixed zero, so only differences between two readings mean anything.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void ScriptDriver::Step(const std::function<void()>& input) {
  s_.engine.Frame(kFrameSeconds, input);
  ++stepped_;
  if (!s_.realtime) return;
  // Due times are counted from the start of the run, not from the last frame, so small delays do
  // not add up. After a slow frame, the following ones run without a pause until the game has
  // caught up.
  const double due = realtimeStart_ + stepped_ * kFrameSeconds;
  const double now = WallSeconds();
  if (s_.wait)
    s_.wait(std::max(0.0, due - now));
  else if (due > now)
    std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
}

void ScriptDriver::AdvanceSeconds(double seconds) {
  // Rounds to the nearest frame, so less than half a frame runs none.
  const auto frames = static_cast<int64_t>(std::llround(seconds / kFrameSeconds));
  for (int64_t i = 0; i < frames && !s_.device.QuitRequested(); ++i) Step();
}

// The failure reads "PATH / reason", and callers put their command's name in front of it.
GameObject* ScriptDriver::Target(const std::string& path, std::string& failure) const {
  const Found found = Resolve(path);
  if (!found.object) failure = path + " / " + found.error;
  return found.object;
}

ScriptDriver::Found ScriptDriver::Resolve(const std::string& path) const {
  std::vector<std::string> names;
  std::stringstream parts(path);
  for (std::string name; std::getline(parts, name, '/');) names.push_back(name);
  if (names.empty()) return {nullptr, "not found"};
  std::vector<GameObject*> matches;
  for (GameObject* root : s_.engine.Roots()) CollectNamed(root, names[0], matches);
  for (size_t level = 1; level < names.size() && !matches.empty(); ++level) {
    std::vector<GameObject*> next;
    // Each name may lie at any depth below the previous one. The search starts at the children, so
    // "A/A" needs two objects.
    for (GameObject* m : matches)
      for (size_t i = 0; i < m->childCount(); ++i) CollectNamed(m->GetChild(i), names[level], next);
    // Nested matches can reach the same object twice: with B under an A that is itself under an A,
    // "A/B" finds B from both. Without removing repeats it would be reported as ambiguous.
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    matches = std::move(next);
  }
  if (matches.empty()) return {nullptr, "not found"};
  if (matches.size() > 1)
    return {nullptr, "ambiguous (" + std::to_string(matches.size()) + " matches)"};
  return {matches[0], ""};
}

std::optional<Vector2> ScriptDriver::TapPoint(GameObject* o, std::string& why) const {
  if (!o->activeInHierarchy()) {
    why = "inactive";
    return std::nullopt;
  }
  const auto* area = o->GetComponent<BoxCollider>();
  if (!area || !area->enabled()) {
    why = "no enabled tap area";
    return std::nullopt;
  }
  const Vector3 at = o->WorldPosition(), s = o->WorldScale();
  if (area->size.x * s.x == 0 || area->size.y * s.y == 0) {
    why = "a tap area of zero size";
    return std::nullopt;
  }
  // The center is an offset in the object's own scale: position 100, center 10 and scale 2 give
  // 120.
  return Vector2{at.x + area->center.x * s.x, at.y + area->center.y * s.y};
}

bool ScriptDriver::Tappable(GameObject* o, std::string& why) const {
  // TapPoint must come first, as Tap depends on a true result meaning that a point exists.
  const std::optional<Vector2> point = TapPoint(o, why);
  if (!point) return false;
  if (ui::UiSystem::Shared().TopAlert()) {
    why = "an open alert";
    return false;
  }
  GameObject* receiver = ui::UiSystem::Shared().HitTest(*point);
  if (receiver == o) return true;
  why = receiver ? "the tap reaches " + receiver->name() : "nothing receives the tap";
  return false;
}

const Grammar& ScriptDriver::Language() {
  static const Grammar grammar{
      [](std::string_view name) -> const Shape* {
        const Command* row = FindRow(Commands(), name);
        return row ? &row->shape : nullptr;
      },
      [](std::string_view name) -> const Shape* {
        const Condition* row = FindRow(Conditions(), name);
        return row ? &row->shape : nullptr;
      },
  };
  return grammar;
}

bool ScriptDriver::RunLine(const ScriptLine& line, const std::string& fileName, int& passed) {
  // The line that made the game quit still passes; the next one fails here.
  if (s_.device.QuitRequested()) {
    s_.err << fileName << ":" << line.number << ": the game running / it quit\n";
    return false;
  }
  const Command* command = FindRow(Commands(), line.words[0]);
  assert(command && "a parsed line holds a known command");
  if (const Failure failure = (this->*command->run)(Args{line, 0})) {
    s_.err << fileName << ":" << line.number << ": " << *failure << "\n";
    return false;
  }
  if (line.words[0] == "expect") ++passed;
  return true;
}

int ScriptDriver::Run(const std::string& source, const std::string& fileName) {
  const ParsedScript script = ParseScript(source, Language());
  if (script.error) {
    s_.err << fileName << ":" << script.error->line << ": " << script.error->expected << " / "
           << script.error->found << "\n";
    return 1;
  }
  // The clock starts after parsing, so the time spent on that does not make the first frames late.
  realtimeStart_ = WallSeconds();
  stepped_ = 0;
  int passed = 0;
  for (const ScriptLine& line : script.lines)
    if (!RunLine(line, fileName, passed)) return 1;
  s_.out << passed << " passed, 0 failed\n";
  return 0;
}

int ScriptDriver::RunStream(int fd, const std::string& fileName) {
  realtimeStart_ = WallSeconds();
  stepped_ = 0;
  int passed = 0;
  std::string pending;
  bool ended = false;
  for (int number = 1;;) {
    const size_t newline = pending.find('\n');
    if (newline == std::string::npos && !ended) {
      // On the wall clock the game keeps running while the driving program thinks.
      pollfd ready{fd, POLLIN, 0};
      // Polls without waiting and runs a frame when no input is ready. Off the wall clock, the
      // read below blocks and the game stands still meanwhile.
      if (s_.realtime && ::poll(&ready, 1, 0) == 0) {
        Step();
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0)
        ended = true;
      else
        pending.append(buffer, static_cast<size_t>(got));
      continue;
    }
    // Text left without a final newline is still run as the last line.
    if (newline == std::string::npos && pending.empty()) break;
    const std::string text = pending.substr(0, newline);
    pending.erase(0, newline == std::string::npos ? std::string::npos : newline + 1);
    const ParsedScript parsed = ParseScript(text, Language());
    if (parsed.error) {
      s_.err << fileName << ":" << number << ": " << parsed.error->expected << " / "
             << parsed.error->found << std::endl;
      return 1;
    }
    for (ScriptLine line : parsed.lines) {
      // ParseScript saw this text alone and numbered it 1, so the position in the stream is put
      // in.
      line.number = number;
      if (!RunLine(line, fileName, passed)) {
        s_.err.flush();
        return 1;
      }
    }
    // Lets the driving program read a line's output before it sends the next.
    s_.out.flush();
    ++number;
  }
  s_.out << passed << " passed, 0 failed" << std::endl;
  return 0;
}

}  // namespace tarn::headless

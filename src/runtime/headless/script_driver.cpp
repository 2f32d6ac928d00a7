#include "runtime/headless/script_driver.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <thread>

#include "platform/json.h"
#include "platform/storage.h"
#include "platform/ui.h"
#include "runtime/engine/engine.h"
#include "runtime/ui/ui_system.h"

namespace tarn::headless {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kDefaultWithin = 30;

float Number(const std::string& word) {
  return std::strtof(word.c_str(), nullptr);
}

std::string Format(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g", static_cast<double>(v));
  if (std::fabs(v) >= 1000) std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v));
  return buffer;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

void CollectNamed(GameObject* o, const std::string& name, std::vector<GameObject*>& out) {
  if (o->name() == name) out.push_back(o);
  for (size_t i = 0; i < o->childCount(); ++i) CollectNamed(o->GetChild(i), name, out);
}

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

UIWidget* WidgetOf(GameObject* o) {
  return o->GetComponent<UIWidget>();
}

Json Dump(GameObject* o) {
  Json node;
  node["name"] = o->name();
  node["active"] = o->activeInHierarchy();
  const Vector3 p = o->transform.localPosition, sc = o->transform.localScale;
  node["position"] = {p.x, p.y, p.z};
  node["scale"] = {sc.x, sc.y, sc.z};
  if (auto* label = o->GetComponent<UILabel>()) node["text"] = label->text;
  if (auto* sprite = o->GetComponent<UISprite>()) node["sprite"] = sprite->spriteName;
  if (auto* widget = WidgetOf(o)) {
    const Color c = widget->color;
    node["color"] = {c.r, c.g, c.b, c.a};
  }
  const auto* area = o->GetComponent<BoxCollider>();
  node["tappable"] = area && area->enabled() && o->activeInHierarchy() &&
                     ui::UiSystem::Shared().HitTest({o->WorldPosition().x + area->center.x,
                                                     o->WorldPosition().y + area->center.y}) == o;
  node["children"] = Json::array();
  for (size_t i = 0; i < o->childCount(); ++i) node["children"].push_back(Dump(o->GetChild(i)));
  return node;
}

}  // namespace

void ScriptDriver::Step(const std::function<void()>& input) {
  s_.engine.Frame(kFrameSeconds, input);
  ++stepped_;
  if (!s_.realtime) return;
  const double due = realtimeStart_ + stepped_ * kFrameSeconds;
  const double now = WallSeconds();
  if (due > now) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
}

void ScriptDriver::AdvanceSeconds(double seconds) {
  const auto frames = static_cast<int64_t>(std::llround(seconds / kFrameSeconds));
  for (int64_t i = 0; i < frames && !s_.device.QuitRequested(); ++i) Step();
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
    for (GameObject* m : matches)
      for (size_t i = 0; i < m->childCount(); ++i) CollectNamed(m->GetChild(i), names[level], next);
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
  return Vector2{at.x + area->center.x * s.x, at.y + area->center.y * s.y};
}

bool ScriptDriver::Tappable(GameObject* o, std::string& why) const {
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

ScriptDriver::Verdict ScriptDriver::Check(const std::vector<std::string>& w, size_t at) {
  const std::string& kind = w[at];
  if (kind == "not") {
    Verdict inner = Check(w, at + 1);
    if (inner.badPath) return inner;  // a path that names nothing is not negated
    return {!inner.holds, "not " + inner.expected, inner.found};
  }
  std::string expected = kind;
  for (size_t i = at + 1; i < w.size(); ++i) expected += " " + w[i];
  Verdict v{false, expected, ""};

  if (kind == "scene") {
    v.found = "scene " + s_.engine.SceneName();
    v.holds = s_.engine.SceneName() == w[at + 1];
    return v;
  }
  if (kind == "no-alert" || kind == "alert") {
    const ui::Alert* alert = ui::UiSystem::Shared().TopAlert();
    v.found = alert ? "alert " + Quote(alert->title) + " " + Quote(alert->message) : "no alert";
    v.holds = kind == "no-alert"
                  ? alert == nullptr
                  : alert && alert->title == w[at + 1] && alert->message == w[at + 2];
    if (kind == "alert") v.expected = "alert " + Quote(w[at + 1]) + " " + Quote(w[at + 2]);
    return v;
  }
  if (kind == "played") {
    const int count = s_.audio.OneShotCount(w[at + 1]);
    v.found = "played " + w[at + 1] + " " + std::to_string(count);
    v.holds = count == std::stoi(w[at + 2]);
    return v;
  }
  if (kind == "music") {
    const int track = s_.audio.MusicTrackPlaying();
    v.found = "music " + (track < 0 ? std::string("none") : std::to_string(track));
    v.holds = w[at + 1] == "none" ? track < 0 : track >= 0 && track == std::atoi(w[at + 1].c_str());
    return v;
  }
  if (kind == "url") {
    const auto& urls = s_.device.OpenedUrls();
    v.expected = "url " + Quote(w[at + 1]);
    v.found = urls.empty() ? "no link opened" : "url " + Quote(urls.back());
    v.holds = !urls.empty() && urls.back() == w[at + 1];
    return v;
  }
  if (kind == "timescale") {
    v.found = "timescale " + Format(Time::timeScale());
    v.holds = std::fabs(Time::timeScale() - Number(w[at + 1])) <= 0.001f;
    return v;
  }
  if (kind == "stored" || kind == "unstored") {
    const KeyValueStore& store = SettingsStore();
    const std::string& key = w[at + 1];
    std::string value;
    const StoredType type = store.TypeOf(key);
    switch (type) {
      case StoredType::None:
        break;
      case StoredType::Int:
        value = std::to_string(store.GetInt(key));
        break;
      case StoredType::Float:
        value = Format(store.GetFloat(key));
        break;
      case StoredType::String:
        value = store.GetString(key);
        break;
    }
    v.found = type == StoredType::None ? "unstored " + key : "stored " + key + " " + Quote(value);
    if (kind == "unstored") {
      v.holds = type == StoredType::None;
      return v;
    }
    v.expected = "stored " + key + " " + Quote(w[at + 2]);
    v.holds = type == StoredType::Float
                  ? std::fabs(store.GetFloat(key) - Number(w[at + 2])) <= 1e-4f
                  : type != StoredType::None && value == w[at + 2];
    return v;
  }

  // The rest name an object.
  const Found found = Resolve(w[at + 1]);
  if (kind == "missing") {
    v.holds = found.error == "not found";
    v.found = v.holds ? "missing" : "exists " + w[at + 1];
    return v;
  }
  if (!found.object) {
    v.found = "PATH " + w[at + 1] + " " + found.error;
    v.badPath = kind != "exists" || found.error != "not found";
    return v;
  }
  GameObject* o = found.object;
  if (kind == "exists") {
    v.holds = true;
    return v;
  }
  if (kind == "active" || kind == "inactive") {
    const bool active = o->activeInHierarchy();
    v.found = active ? "active" : "inactive";
    v.holds = active == (kind == "active");
    return v;
  }
  if (kind == "tappable" || kind == "untappable") {
    std::string why;
    const bool tappable = Tappable(o, why);
    v.found = tappable ? "tappable" : "untappable: " + why;
    v.holds = tappable == (kind == "tappable");
    return v;
  }
  if (kind == "text") {
    std::string text;
    if (auto* label = o->GetComponent<UILabel>())
      text = label->text;
    else if (auto* input = o->GetComponent<UIInput>())
      text = input->value;
    else
      v.found = "no label";
    v.expected = "text " + w[at + 1] + " " + Quote(w[at + 2]);
    if (v.found.empty()) v.found = "text " + Quote(text);
    v.holds = v.found != "no label" && text == w[at + 2];
    return v;
  }
  if (kind == "sprite") {
    auto* sprite = o->GetComponent<UISprite>();
    v.expected = "sprite " + w[at + 1] + " " + Quote(w[at + 2]);
    v.found = sprite ? "sprite " + Quote(sprite->spriteName) : "no sprite";
    v.holds = sprite && sprite->spriteName == w[at + 2];
    return v;
  }
  if (kind == "color") {
    UIWidget* widget = WidgetOf(o);
    if (!widget) {
      v.found = "no widget";
      return v;
    }
    const Color c = widget->color;
    const float want[4] = {Number(w[at + 2]), Number(w[at + 3]), Number(w[at + 4]),
                           Number(w[at + 5])};
    const float have[4] = {c.r, c.g, c.b, c.a};
    v.found = "color " + Format(c.r) + " " + Format(c.g) + " " + Format(c.b) + " " + Format(c.a);
    v.holds = true;
    for (int i = 0; i < 4; ++i) v.holds = v.holds && std::fabs(want[i] - have[i]) <= 0.01f;
    return v;
  }
  if (kind == "position" || kind == "scale") {
    const bool position = kind == "position";
    const Vector3 have = position ? o->transform.localPosition : o->transform.localScale;
    const float tolerance = position ? 0.5f : 0.01f;
    const Vector3 want{Number(w[at + 2]), Number(w[at + 3]), Number(w[at + 4])};
    v.found = kind + " " + Format(have.x) + " " + Format(have.y) + " " + Format(have.z);
    v.holds = std::fabs(have.x - want.x) <= tolerance && std::fabs(have.y - want.y) <= tolerance &&
              std::fabs(have.z - want.z) <= tolerance;
    return v;
  }
  if (kind == "parent") {
    v.found = o->parent() ? "parent " + o->parent()->name() : "no parent";
    v.holds = o->parent() && o->parent()->name() == w[at + 2];
    return v;
  }
  if (kind == "children") {
    v.found = "children " + std::to_string(o->childCount());
    v.holds = o->childCount() == std::stoul(w[at + 2]);
    return v;
  }
  v.found = "an unknown condition";
  return v;
}

std::optional<std::string> ScriptDriver::Execute(const ScriptLine& line) {
  const std::vector<std::string>& w = line.words;
  const std::string& command = w[0];
  auto object = [&](const std::string& path, std::string& failure) -> GameObject* {
    const Found found = Resolve(path);
    if (!found.object) failure = path + " / " + found.error;
    return found.object;
  };
  std::string failure;

  if (command == "expect") {
    const Verdict v = Check(w, 1);
    if (!v.holds) return v.expected + " / " + v.found;
    return std::nullopt;
  }
  if (command == "until") {
    std::vector<std::string> condition = w;
    double within = kDefaultWithin;
    const size_t n = w.size();
    if (n >= 4 && w[n - 2] == "within") {
      within = Number(w[n - 1]);
      condition.resize(n - 2);
    }
    const auto limit = static_cast<int64_t>(std::llround(within / kFrameSeconds));
    Verdict v = Check(condition, 1);
    for (int64_t i = 0; !v.holds && i < limit && !s_.device.QuitRequested(); ++i) {
      Step();
      v = Check(condition, 1);
    }
    if (!v.holds)
      return v.expected + " within " + Format(static_cast<float>(within)) + " s / " + v.found;
    return std::nullopt;
  }
  if (command == "tap") {
    GameObject* o = object(w[1], failure);
    if (!o) return "tap " + failure;
    std::string why;
    if (!Tappable(o, why)) return "tap " + w[1] + " / " + why;
    const Vector2 point = *TapPoint(o, why);
    Step([&] { ui::UiSystem::Shared().Tap(point); });
    return std::nullopt;
  }
  if (command == "tap-at") {
    const Vector2 point{Number(w[1]), Number(w[2])};
    Step([&] { ui::UiSystem::Shared().Tap(point); });
    return std::nullopt;
  }
  if (command == "drag") {
    GameObject* o = object(w[1], failure);
    if (!o) return "drag " + failure;
    auto* view = o->GetComponent<UIScrollView>();
    if (!view) return "drag " + w[1] + " / no scroll view";
    const Vector2 delta{Number(w[2]), Number(w[3])};
    Ref<UIScrollView> ref = view;
    Step([&] {
      if (!ref) return;
      ref->BeginDrag();
      ref->Drag(delta);
    });
    Step([&] {
      if (ref) ref->EndDrag();
    });
    return std::nullopt;
  }
  if (command == "key") {
    Step([&] { s_.engine.PressBackKey(); });
    return std::nullopt;
  }
  if (command == "type" || command == "submit") {
    GameObject* o = object(w[1], failure);
    if (!o) return command + " " + failure;
    auto* input = o->GetComponent<UIInput>();
    if (!input) return command + " " + w[1] + " / no input field";
    Ref<UIInput> ref = input;
    const std::string text = command == "type" ? w[2] : std::string();
    Step([&] {
      if (!ref) return;
      if (command == "type")
        ref->SetValue(text);
      else
        ref->Submit();
    });
    return std::nullopt;
  }
  if (command == "alert") {
    const ui::Alert* alert = ui::UiSystem::Shared().TopAlert();
    if (!alert) return "alert with a button " + Quote(w[1]) + " / no alert";
    if (std::find(alert->buttons.begin(), alert->buttons.end(), w[1]) == alert->buttons.end()) {
      std::string buttons;
      for (const auto& b : alert->buttons) buttons += (buttons.empty() ? "" : " ") + Quote(b);
      return "alert with a button " + Quote(w[1]) + " / buttons " + buttons;
    }
    Step([&] { ui::UiSystem::Shared().PressAlertButton(w[1]); });
    return std::nullopt;
  }
  if (command == "wait") {
    AdvanceSeconds(Number(w[1]));
    return std::nullopt;
  }
  if (command == "frames") {
    const long count = std::stol(w[1]);
    for (long i = 0; i < count && !s_.device.QuitRequested(); ++i) Step();
    return std::nullopt;
  }
  if (command == "pause" || command == "resume") {
    const bool paused = command == "pause";
    Step([&] { s_.engine.SetApplicationPaused(paused); });
    return std::nullopt;
  }
  if (command == "network") {
    const bool on = w[1] == "on";
    Step([&] { s_.device.SetNetworkReachable(on); });
    return std::nullopt;
  }
  if (command == "reparent") {
    GameObject* o = object(w[1], failure);
    if (!o) return "reparent " + failure;
    GameObject* parent = object(w[2], failure);
    if (!parent) return "reparent under " + failure;
    o->SetParent(parent);
    if (o->parent() != parent) return "reparent " + w[1] + " under " + w[2] + " / refused";
    return std::nullopt;
  }
  if (command == "destroy") {
    GameObject* o = object(w[1], failure);
    if (!o) return "destroy " + failure;
    s_.engine.DestroyNow(o);
    return std::nullopt;
  }
  if (command == "dump") {
    Json out;
    if (w.size() == 2) {
      GameObject* o = object(w[1], failure);
      if (!o) return "dump " + failure;
      out = Dump(o);
    } else {
      out = Json::array();
      for (GameObject* root : s_.engine.Roots()) out.push_back(Dump(root));
    }
    s_.out << out.dump(2) << "\n";
    return std::nullopt;
  }
  if (command == "print") {
    s_.out << w[1] << "\n";
    return std::nullopt;
  }
  return "a known command / " + command;
}

bool ScriptDriver::RunLine(const ScriptLine& line, const std::string& fileName, int& passed) {
  if (s_.device.QuitRequested()) {
    s_.err << fileName << ":" << line.number << ": the game running / it quit\n";
    return false;
  }
  if (const std::optional<std::string> failure = Execute(line)) {
    s_.err << fileName << ":" << line.number << ": " << *failure << "\n";
    return false;
  }
  if (line.words[0] == "expect") ++passed;
  return true;
}

int ScriptDriver::Run(const std::string& source, const std::string& fileName) {
  const ParsedScript script = ParseScript(source);
  if (script.error) {
    s_.err << fileName << ":" << script.error->line << ": " << script.error->expected << " / "
           << script.error->found << "\n";
    return 1;
  }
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
    if (newline == std::string::npos && pending.empty()) break;
    const std::string text = pending.substr(0, newline);
    pending.erase(0, newline == std::string::npos ? std::string::npos : newline + 1);
    const ParsedScript parsed = ParseScript(text);
    if (parsed.error) {
      s_.err << fileName << ":" << number << ": " << parsed.error->expected << " / "
             << parsed.error->found << std::endl;
      return 1;
    }
    for (ScriptLine line : parsed.lines) {
      line.number = number;
      if (!RunLine(line, fileName, passed)) {
        s_.err.flush();
        return 1;
      }
    }
    s_.out.flush();
    ++number;
  }
  s_.out << passed << " passed, 0 failed" << std::endl;
  return 0;
}

}  // namespace tarn::headless

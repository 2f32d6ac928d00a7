// The script's commands: the table the parser checks lines against, and what each one does.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "platform/json.h"
#include "platform/ui.h"
#include "runtime/engine/engine.h"
#include "runtime/headless/number.h"
#include "runtime/headless/script_driver.h"
#include "runtime/ui/ui_system.h"

namespace tarn::headless {
namespace {

// Seconds that `until` waits when the line has no "within".
constexpr double kDefaultWithin = 30;

// Builds the node for one object and calls itself for the children, so the output nests like the
// object tree. The text, sprite and color keys appear only on objects that have the matching
// component.
Json Dump(GameObject* o) {
  Json node;
  node["name"] = o->name();
  node["active"] = o->activeInHierarchy();
  const Vector3 p = o->transform.localPosition, sc = o->transform.localScale;
  node["position"] = {p.x, p.y, p.z};
  node["scale"] = {sc.x, sc.y, sc.z};
  if (auto* label = o->GetComponent<UILabel>()) node["text"] = label->text;
  if (auto* sprite = o->GetComponent<UISprite>()) node["sprite"] = sprite->spriteName;
  if (auto* widget = o->GetComponent<UIWidget>()) {
    const Color c = widget->color;
    node["color"] = {c.r, c.g, c.b, c.a};
  }
  const auto* area = o->GetComponent<BoxCollider>();
  node["tappable"] = area && area->enabled() && o->activeInHierarchy() &&
                     ui::UiSystem::Shared().HitTest({o->WorldPosition().x + area->center.x,
                                                     o->WorldPosition().y + area->center.y}) == o;
  // Set before the loop so that an object without children still gets an empty array.
  node["children"] = Json::array();
  for (size_t i = 0; i < o->childCount(); ++i) node["children"].push_back(Dump(o->GetChild(i)));
  return node;
}

}  // namespace

// The table is built on the first call and then lives as long as the program, so pointers to its
// rows and shapes stay valid. The words of a usage must stand in the same order as the letters of
// its kinds, because the parser picks the word for an error message by its place. Where two names
// share a method, the method tells them apart by Args::Name.
const std::vector<ScriptDriver::Command>& ScriptDriver::Commands() {
  static const std::vector<Command> table = {
      {{"expect", "C", "expect CONDITION"}, &ScriptDriver::Expect},
      {{"until", "C", "until CONDITION [within SECONDS]", true}, &ScriptDriver::Until},
      {{"tap", "p", "tap PATH"}, &ScriptDriver::Tap},
      {{"tap-at", "nn", "tap-at X Y"}, &ScriptDriver::TapAt},
      {{"drag", "pnn", "drag PATH DX DY"}, &ScriptDriver::Drag},
      {{"key", "o", "key back"}, &ScriptDriver::Key},
      {{"type", "ps", "type PATH \"TEXT\""}, &ScriptDriver::TypeOrSubmit},
      {{"submit", "p", "submit PATH"}, &ScriptDriver::TypeOrSubmit},
      {{"alert", "s", "alert \"BUTTON\""}, &ScriptDriver::PressAlert},
      {{"wait", "t", "wait SECONDS"}, &ScriptDriver::Wait},
      {{"frames", "c", "frames N"}, &ScriptDriver::Frames},
      {{"pause", "", "pause"}, &ScriptDriver::PauseOrResume},
      {{"resume", "", "resume"}, &ScriptDriver::PauseOrResume},
      {{"network", "o", "network on|off"}, &ScriptDriver::Network},
      {{"reparent", "pp", "reparent PATH NEWPARENT"}, &ScriptDriver::Reparent},
      {{"destroy", "p", "destroy PATH"}, &ScriptDriver::DestroyObject},
      {{"dump", "P", "dump [PATH]"}, &ScriptDriver::DumpTree},
      {{"print", "s", "print \"TEXT\""}, &ScriptDriver::Print},
  };
  return table;
}

// Checks once, at the current state, without running a frame. RunLine counts the line as passed
// when no failure comes back.
ScriptDriver::Failure ScriptDriver::Expect(const Args& a) {
  const Verdict v = Check(a.Condition());
  if (!v.holds) return v.expected + " / " + v.found;
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::Until(const Args& a) {
  const double within = a.line.within.value_or(kDefaultWithin);
  // The limit is a number of frames, rounded to the nearest, so it follows game time and not the
  // wall clock. "within 0" gives no frames and leaves just the check below.
  const auto limit = static_cast<int64_t>(std::llround(within / kFrameSeconds));
  Verdict v = Check(a.Condition());
  // The condition is checked before the first frame and again after each one, so one that already
  // holds costs no frame, and one that comes true in the last allowed frame still counts. A quit
  // ends the wait early, and the last verdict decides.
  for (int64_t i = 0; !v.holds && i < limit && !s_.device.QuitRequested(); ++i) {
    Step();
    v = Check(a.Condition());
  }
  if (!v.holds)
    return v.expected + " within " + FormatNumber(static_cast<float>(within)) + " s / " + v.found;
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::Tap(const Args& a) {
  std::string failure;
  GameObject* o = Target(a[0], failure);
  if (!o) return "tap " + failure;
  std::string why;
  if (!Tappable(o, why)) return "tap " + a[0] + " / " + why;
  // Tappable has just succeeded, which means TapPoint gave a point for this object, so the
  // optional can be dereferenced. No frame may run between the two calls, or that would no longer
  // hold.
  const Vector2 point = *TapPoint(o, why);
  Step([&] { ui::UiSystem::Shared().Tap(point); });
  return std::nullopt;
}

// Unlike Tap, this looks at no object: the point is sent whatever lies there, and the command does
// not fail.
ScriptDriver::Failure ScriptDriver::TapAt(const Args& a) {
  const Vector2 point{a.Number(0), a.Number(1)};
  Step([&] { ui::UiSystem::Shared().Tap(point); });
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::Drag(const Args& a) {
  std::string failure;
  GameObject* o = Target(a[0], failure);
  if (!o) return "drag " + failure;
  auto* view = o->GetComponent<UIScrollView>();
  if (!view) return "drag " + a[0] + " / no scroll view";
  const Vector2 delta{a.Number(1), a.Number(2)};
  // The drag takes two frames, and the view may be gone by the time an input runs. The Ref is
  // therefore tested in both inputs; if the view has gone, that input does nothing and the command
  // still succeeds.
  Ref<UIScrollView> ref = view;
  Step([&] {
    if (!ref) return;
    ref->BeginDrag();
    ref->Drag(delta);
  });
  // The release comes a frame later, so the game runs one frame with the drag still held.
  Step([&] {
    if (ref) ref->EndDrag();
  });
  return std::nullopt;
}

// The argument goes unused because the grammar admits no other key than "back".
ScriptDriver::Failure ScriptDriver::Key(const Args&) {
  Step([&] { s_.engine.PressBackKey(); });
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::TypeOrSubmit(const Args& a) {
  const std::string& command = a.Name();
  std::string failure;
  GameObject* o = Target(a[0], failure);
  if (!o) return command + " " + failure;
  auto* input = o->GetComponent<UIInput>();
  if (!input) return command + " " + a[0] + " / no input field";
  Ref<UIInput> ref = input;
  // A submit line has one argument, so a[1] may be read only for type.
  const std::string text = command == "type" ? a[1] : std::string();
  Step([&] {
    if (!ref) return;
    if (command == "type")
      ref->SetValue(text);
    else
      ref->Submit();
  });
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::PressAlert(const Args& a) {
  const ui::Alert* alert = ui::UiSystem::Shared().TopAlert();
  if (!alert) return "alert with a button " + Quote(a[0]) + " / no alert";
  // The button is matched by its exact text. Checking it first lets a failure list what the alert
  // does offer, such as: alert with a button "OK" / buttons "Yes" "No".
  if (std::find(alert->buttons.begin(), alert->buttons.end(), a[0]) == alert->buttons.end()) {
    std::string buttons;
    for (const auto& b : alert->buttons) buttons += (buttons.empty() ? "" : " ") + Quote(b);
    return "alert with a button " + Quote(a[0]) + " / buttons " + buttons;
  }
  Step([&] { ui::UiSystem::Shared().PressAlertButton(a[0]); });
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::Wait(const Args& a) {
  AdvanceSeconds(a.Number(0));
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::Frames(const Args& a) {
  const int64_t count = a.Count(0);
  // A quit stops the loop but is no failure of this line; RunLine reports it when another line
  // follows.
  for (int64_t i = 0; i < count && !s_.device.QuitRequested(); ++i) Step();
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::PauseOrResume(const Args& a) {
  const bool paused = a.Name() == "pause";
  Step([&] { s_.engine.SetApplicationPaused(paused); });
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::Network(const Args& a) {
  // The parser lets through just "on" and "off", so whatever is not "on" means off.
  const bool on = a[0] == "on";
  Step([&] { s_.device.SetNetworkReachable(on); });
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::Reparent(const Args& a) {
  std::string failure;
  GameObject* o = Target(a[0], failure);
  if (!o) return "reparent " + failure;
  GameObject* parent = Target(a[1], failure);
  if (!parent) return "reparent under " + failure;
  // The change is made directly, without a frame. The parent is read back afterwards because
  // SetParent reports nothing here, and a parent that did not change is the sign of a refusal.
  o->SetParent(parent);
  if (o->parent() != parent) return "reparent " + a[0] + " under " + a[1] + " / refused";
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::DestroyObject(const Args& a) {
  std::string failure;
  GameObject* o = Target(a[0], failure);
  if (!o) return "destroy " + failure;
  // Acts outside Step, so the command itself advances no game time.
  s_.engine.DestroyNow(o);
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::DumpTree(const Args& a) {
  Json out;
  // The path is optional, so there are two forms of output: a single object for a path, and an
  // array with one entry a root without it. An ambiguous path fails like an unknown one.
  if (a.size() == 1) {
    std::string failure;
    GameObject* o = Target(a[0], failure);
    if (!o) return "dump " + failure;
    out = Dump(o);
  } else {
    out = Json::array();
    for (GameObject* root : s_.engine.Roots()) out.push_back(Dump(root));
  }
  s_.out << out.dump(2) << "\n";
  return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::Print(const Args& a) {
  s_.out << a[0] << "\n";
  return std::nullopt;
}

}  // namespace tarn::headless

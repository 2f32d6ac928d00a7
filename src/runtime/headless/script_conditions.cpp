// The script's conditions (after `expect`, `until` and `not`): the table the parser checks them
// against, and what makes each one hold.
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/storage.h"
#include "platform/ui.h"
#include "runtime/engine/engine.h"
#include "runtime/headless/number.h"
#include "runtime/headless/script_driver.h"
#include "runtime/ui/ui_system.h"

namespace tarn::headless {

// A condition has its own table, so "alert" can be a command and a condition with different
// arguments. Names that are opposites, such as active and inactive, share a method that looks at
// Args::Name. Words of the usage and letters of the kinds must keep the same order, as for the
// commands.
const std::vector<ScriptDriver::Condition>& ScriptDriver::Conditions() {
  static const std::vector<Condition> table = {
      {{"not", "C", "not CONDITION"}, &ScriptDriver::Not},
      {{"scene", "w", "scene NAME"}, &ScriptDriver::SceneName},
      {{"exists", "p", "exists PATH"}, &ScriptDriver::Exists},
      {{"missing", "p", "missing PATH"}, &ScriptDriver::Missing},
      {{"active", "p", "active PATH"}, &ScriptDriver::ActiveState},
      {{"inactive", "p", "inactive PATH"}, &ScriptDriver::ActiveState},
      {{"tappable", "p", "tappable PATH"}, &ScriptDriver::TapState},
      {{"untappable", "p", "untappable PATH"}, &ScriptDriver::TapState},
      {{"text", "ps", "text PATH \"TEXT\""}, &ScriptDriver::LabelText},
      {{"sprite", "ps", "sprite PATH \"NAME\""}, &ScriptDriver::SpriteName},
      {{"color", "pnnnn", "color PATH R G B A"}, &ScriptDriver::WidgetColor},
      {{"position", "pnnn", "position PATH X Y Z"}, &ScriptDriver::Placement},
      {{"scale", "pnnn", "scale PATH X Y Z"}, &ScriptDriver::Placement},
      {{"parent", "pw", "parent PATH NAME"}, &ScriptDriver::ParentName},
      {{"children", "pc", "children PATH N"}, &ScriptDriver::ChildCount},
      {{"alert", "ss", "alert \"TITLE\" \"MESSAGE\""}, &ScriptDriver::AlertShown},
      {{"no-alert", "", "no-alert"}, &ScriptDriver::AlertShown},
      {{"played", "wc", "played SOUND_NAME N"}, &ScriptDriver::PlayedCount},
      {{"music", "o", "music N|none"}, &ScriptDriver::MusicTrack},
      {{"url", "s", "url \"LINK\""}, &ScriptDriver::LastUrl},
      {{"timescale", "n", "timescale X"}, &ScriptDriver::TimeScale},
      {{"stored", "ws", "stored KEY \"VALUE\""}, &ScriptDriver::StoredValue},
      {{"unstored", "w", "unstored KEY"}, &ScriptDriver::StoredValue},
  };
  return table;
}

ScriptDriver::Verdict ScriptDriver::Check(const Args& a) {
  const Condition* condition = FindRow(Conditions(), a.Name());
  assert(condition && "a parsed line holds known conditions");
  // The verdict starts as not holding, with the condition's own words as the expected text, so a
  // method may return early on a failure and fill in just what it found. Joined leaves strings
  // bare; methods that compare quoted strings replace expected with a quoted form.
  Verdict v{false, a.Joined(), ""};
  (this->*condition->run)(a, v);
  return v;
}

void ScriptDriver::Not(const Args& a, Verdict& v) {
  // The inner verdict replaces the whole of v, so its found text survives the negation. Nesting
  // works as well: "not not scene Menu" flips twice and ends where the scene check began.
  v = Check(a.Condition());
  if (v.badPath) return;  // a path that names nothing is not negated
  v.holds = !v.holds;
  v.expected = "not " + v.expected;
}

void ScriptDriver::SceneName(const Args& a, Verdict& v) {
  v.found = "scene " + s_.engine.SceneName();
  v.holds = s_.engine.SceneName() == a[0];
}

void ScriptDriver::AlertShown(const Args& a, Verdict& v) {
  const ui::Alert* alert = ui::UiSystem::Shared().TopAlert();
  v.found = alert ? "alert " + Quote(alert->title) + " " + Quote(alert->message) : "no alert";
  if (a.Name() == "no-alert") {
    // This name takes no arguments, so it must return before a[0] and a[1] are read.
    v.holds = alert == nullptr;
    return;
  }
  v.expected = "alert " + Quote(a[0]) + " " + Quote(a[1]);
  v.holds = alert && alert->title == a[0] && alert->message == a[1];
}

void ScriptDriver::PlayedCount(const Args& a, Verdict& v) {
  const int count = s_.audio.OneShotCount(a[0]);
  v.found = "played " + a[0] + " " + std::to_string(count);
  // The count must be equal, not just reached: "played click 2" fails once the count is 3.
  v.holds = count == a.Count(1);
}

void ScriptDriver::MusicTrack(const Args& a, Verdict& v) {
  const int track = s_.audio.MusicTrackPlaying();
  v.found = "music " + (track < 0 ? std::string("none") : std::to_string(track));
  // A negative track means that nothing plays, while 0 is a track like the others. The word "none"
  // has to be tested by its text, since its stored value is 0 and would read as track 0.
  v.holds = a[0] == "none" ? track < 0 : track >= 0 && track == a.Count(0);
}

void ScriptDriver::LastUrl(const Args& a, Verdict& v) {
  const auto& urls = s_.device.OpenedUrls();
  v.expected = "url " + Quote(a[0]);
  v.found = urls.empty() ? "no link opened" : "url " + Quote(urls.back());
  // Just the latest link counts; one opened before it does not match.
  v.holds = !urls.empty() && urls.back() == a[0];
}

void ScriptDriver::TimeScale(const Args& a, Verdict& v) {
  v.found = "timescale " + FormatNumber(Time::timeScale());
  // Compared with a small tolerance because both sides are floats.
  v.holds = std::fabs(Time::timeScale() - a.Number(0)) <= 0.001f;
}

void ScriptDriver::StoredValue(const Args& a, Verdict& v) {
  const KeyValueStore& store = SettingsStore();
  const std::string& key = a[0];
  std::string value;
  // The type decides which getter is used, and also tells a key that is not stored from one that
  // holds an empty string.
  const StoredType type = store.TypeOf(key);
  switch (type) {
    case StoredType::None:
      break;
    case StoredType::Int:
      value = std::to_string(store.GetInt(key));
      break;
    case StoredType::Float:
      value = FormatNumber(store.GetFloat(key));
      break;
    case StoredType::String:
      value = store.GetString(key);
      break;
  }
  v.found = type == StoredType::None ? "unstored " + key : "stored " + key + " " + Quote(value);
  if (a.Name() == "unstored") {
    v.holds = type == StoredType::None;
    return;
  }
  v.expected = "stored " + key + " " + Quote(a[1]);
  // Integers and strings are compared as text, so a stored integer 7 matches "7" but not "07".
  if (type != StoredType::Float) {
    v.holds = type != StoredType::None && value == a[1];
    return;
  }
  // A float matches a written number near it; words that are no number match none.
  std::string why;
  const std::optional<double> want = ParseDecimal(a[1], std::numeric_limits<float>::lowest(),
                                                  std::numeric_limits<float>::max(), why);
  // The bounds above keep the cast to float in range. A stored 0.5 matches a wanted 0.50005, which
  // is 0.00005 away, but not 0.501.
  v.holds = want && std::fabs(store.GetFloat(key) - static_cast<float>(*want)) <= 1e-4f;
}

// Finds the object for the conditions that need exactly one. On failure it has already filled in
// the found text, and the caller just returns with holds still false.
GameObject* ScriptDriver::Subject(const Args& a, Verdict& v) const {
  const Found found = Resolve(a[0]);
  if (!found.object) {
    v.found = "PATH " + a[0] + " " + found.error;
    // With badPath set, Not leaves the verdict failed, so a mistyped path cannot make "not active
    // PATH" pass. The exception is `exists` with no match, where absence is the answer: "not
    // exists PATH" then holds. An ambiguous path stays bad even there.
    v.badPath = a.Name() != "exists" || found.error != "not found";
  }
  return found.object;
}

void ScriptDriver::Missing(const Args& a, Verdict& v) {
  // Looks at the error itself instead of using Subject, because no match is the success here.
  // Several matches give a different error, so they count as existing.
  v.holds = Resolve(a[0]).error == "not found";
  v.found = v.holds ? "missing" : "exists " + a[0];
}

void ScriptDriver::Exists(const Args& a, Verdict& v) {
  v.holds = Subject(a, v) != nullptr;
}

void ScriptDriver::ActiveState(const Args& a, Verdict& v) {
  GameObject* o = Subject(a, v);
  if (!o) return;
  const bool active = o->activeInHierarchy();
  v.found = active ? "active" : "inactive";
  // Comparing the two booleans serves both names: for "inactive" on an inactive object, false ==
  // false holds.
  v.holds = active == (a.Name() == "active");
}

void ScriptDriver::TapState(const Args& a, Verdict& v) {
  GameObject* o = Subject(a, v);
  if (!o) return;
  std::string why;
  // Uses the same test as the tap command, so an open alert makes an object untappable here too.
  const bool tappable = Tappable(o, why);
  v.found = tappable ? "tappable" : "untappable: " + why;
  v.holds = tappable == (a.Name() == "tappable");
}

void ScriptDriver::LabelText(const Args& a, Verdict& v) {
  GameObject* o = Subject(a, v);
  if (!o) return;
  v.expected = "text " + a[0] + " " + Quote(a[1]);
  const std::string* text = nullptr;
  // A label wins over an input field when the object has both. With neither, text stays null and
  // the condition does not hold.
  if (auto* label = o->GetComponent<UILabel>())
    text = &label->text;
  else if (auto* input = o->GetComponent<UIInput>())
    text = &input->value;
  v.found = text ? "text " + Quote(*text) : "no label";
  v.holds = text && *text == a[1];
}

void ScriptDriver::SpriteName(const Args& a, Verdict& v) {
  GameObject* o = Subject(a, v);
  if (!o) return;
  auto* sprite = o->GetComponent<UISprite>();
  v.expected = "sprite " + a[0] + " " + Quote(a[1]);
  v.found = sprite ? "sprite " + Quote(sprite->spriteName) : "no sprite";
  v.holds = sprite && sprite->spriteName == a[1];
}

void ScriptDriver::WidgetColor(const Args& a, Verdict& v) {
  GameObject* o = Subject(a, v);
  if (!o) return;
  auto* widget = o->GetComponent<UIWidget>();
  // The path was good, so badPath stays unset, and "not color" holds for an object without a
  // widget.
  if (!widget) {
    v.found = "no widget";
    return;
  }
  const Color c = widget->color;
  const float have[4] = {c.r, c.g, c.b, c.a};
  v.found = "color " + FormatNumber(c.r) + " " + FormatNumber(c.g) + " " + FormatNumber(c.b) + " " +
            FormatNumber(c.a);
  v.holds = true;
  // Argument 0 is the path, so the four channels start at 1. Each may differ by 0.01: a wanted 0.5
  // accepts 0.505 but not 0.52.
  for (size_t i = 0; i < 4; ++i) v.holds = v.holds && std::fabs(a.Number(i + 1) - have[i]) <= 0.01f;
}

void ScriptDriver::Placement(const Args& a, Verdict& v) {
  GameObject* o = Subject(a, v);
  if (!o) return;
  const bool position = a.Name() == "position";
  const Vector3 have = position ? o->transform.localPosition : o->transform.localScale;
  // Both are local values, but positions get the wider margin: 100.4 passes for 100, while a scale
  // of 1.02 fails for 1.
  const float tolerance = position ? 0.5f : 0.01f;
  const Vector3 want{a.Number(1), a.Number(2), a.Number(3)};
  v.found = a.Name() + " " + FormatNumber(have.x) + " " + FormatNumber(have.y) + " " +
            FormatNumber(have.z);
  v.holds = std::fabs(have.x - want.x) <= tolerance && std::fabs(have.y - want.y) <= tolerance &&
            std::fabs(have.z - want.z) <= tolerance;
}

void ScriptDriver::ParentName(const Args& a, Verdict& v) {
  GameObject* o = Subject(a, v);
  if (!o) return;
  v.found = o->parent() ? "parent " + o->parent()->name() : "no parent";
  // Compares the name of the direct parent, not a path. A root has no parent and does not match.
  v.holds = o->parent() && o->parent()->name() == a[1];
}

void ScriptDriver::ChildCount(const Args& a, Verdict& v) {
  GameObject* o = Subject(a, v);
  if (!o) return;
  v.found = "children " + std::to_string(o->childCount());
  // Grandchildren are not counted. The parser admits no negative count, so the cast to size_t
  // keeps the value.
  v.holds = o->childCount() == static_cast<size_t>(a.Count(1));
}

}  // namespace tarn::headless

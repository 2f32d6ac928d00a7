// A small game for testing the automation driver: one scene with a control for every command and
// condition of the script language, and a second scene to load.
#include <string>

#include "app/launch.h"
#include "platform/alerts.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/storage.h"
#include "platform/ui.h"

namespace tarn {
namespace {

// The position is local, so with a parent x and y count from that parent, and without one the
// object stands at the root of the scene.
GameObject* Labelled(const std::string& name, float x, float y, GameObject* parent = nullptr) {
  GameObject* o = CreateObject(name, parent);
  o->transform.localPosition = {x, y, 0};
  return o;
}

UILabel* Label(const std::string& name, const std::string& text, float y) {
  auto* label = Labelled(name, 0, y)->AddComponent<UILabel>();
  label->text = text;
  label->SetSize(600, 40);
  return label;
}

GameObject* Button(const std::string& name, float x, float y, int depth,
                   std::function<void()> onTap, GameObject* parent = nullptr) {
  GameObject* o = Labelled(name, x, y, parent);
  auto* sprite = o->AddComponent<UISprite>();
  sprite->spriteName = "Panel";
  sprite->SetSize(200, 80);
  sprite->depth = depth;
  o->AddComponent<UIButton>()->onClick.emplace_back(nullptr, [onTap](GameObject*) { onTap(); });
  return o;
}

// Reports what the device and the keys say, every frame.
struct Watcher : Component {
  Ref<UILabel> net, back, pause;
  void Update() override {
    net->text = CurrentDevice().IsNetworkReachable() ? "on" : "off";
    // Written only on the frame of the press and not reset, so a script can still read "pressed"
    // many frames later.
    if (Input::GetBackKeyDown()) back->text = "pressed";
  }
  void OnApplicationPause(bool paused) override { pause->text = paused ? "paused" : "running"; }
};

struct Mover : Component {
  Routine Move() {
    co_await WaitForSeconds{1};
    // Reached after one second of scaled time, so freezing the time scale before then holds the
    // object at x 0.
    transform().localPosition = {100, 0, 0};
  }
  void Start() override { StartCoroutine(Move()); }
};

void BuildPlayground() {
  UILabel* count = Label("lbl_Count", "0", 560);
  Button("Counter", 0, 300, 1, [count = Ref<UILabel>(count)] {
    // The label's text is the counter's only state: "0" becomes 1 and is written back as "1". It
    // must stay numeric, because std::stoi throws on anything else.
    count->text = std::to_string(std::stoi(count->text) + 1);
    Audio().PlayOneShot("BOTTON_TAP_SOUND", 1);
  });
  UILabel* answer = Label("lbl_Answer", "", 520);
  Button("AlertButton", 0, 150, 1, [answer = Ref<UILabel>(answer)] {
    ShowAlert("Quit", "Leave the game?", {"Yes", "No"}, [answer](const std::string& pressed) {
      // The answer may arrive after the label is destroyed, which empties the Ref. The setting is
      // stored either way.
      if (answer) answer->text = pressed;
      SettingsStore().SetString("LastAnswer", pressed);
    });
  });
  // Inner stays active in itself and is hidden only through its parent, so Find misses it.
  GameObject* hidden = Labelled("Hidden", 0, 0);
  Labelled("Inner", 0, 0, hidden);
  hidden->SetActive(false);
  Button("Disabled", -250, 0, 1, [] {})->GetComponent<UIButton>()->SetIsEnabled(false);
  // Still enabled, but its 200 by 80 sprite is scaled to 0 by 0.
  Button("Flat", 250, 0, 1, [] {})->transform.localScale = {0, 0, 1};
  // Both buttons have the same place and size, so only depth 1 against 2 tells them apart.
  Button("Covered", 0, -150, 1, [] {});
  Button("Cover", 0, -150, 2, [] {});
  // The two Twins differ only in their parent, so the bare name is ambiguous.
  Labelled("Twin", 0, 0, Labelled("Left", 0, 0));
  Labelled("Twin", 0, 0, Labelled("Right", 0, 0));

  GameObject* field = Labelled("NameField", 0, -300);
  field->AddComponent<BoxCollider>()->size = {300, 60};
  auto* input = field->AddComponent<UIInput>();
  input->label = CreateObject("lbl_Name", field)->AddComponent<UILabel>();
  input->onSubmit.emplace_back(nullptr, [input = Ref<UIInput>(input)] {
    SettingsStore().SetString("PlayerName", input->value);
    SettingsStore().SetInt("Coins", 700);
  });

  Button("LoadNext", -250, -450, 1, [] { LoadScene("Second"); });
  Button("Link", 0, -450, 1, [] { CurrentDevice().OpenURL("https://example.org/tarn"); });
  Button("Freeze", 250, -450, 1, [] { Time::SetTimeScale(0); });
  // Static, so the source opened by the first tap is used again by later taps, even after the
  // scene is rebuilt. Any negative value means none is open yet.
  static int music = -1;
  Button("Music", -250, -550, 1, [] {
    if (music < 0) music = Audio().OpenSource();
    Audio().Play(music, "track_1", true, 0.3f);
  });
  Labelled("Mover", 0, 0)->AddComponent<Mover>();

  auto* watcher = CreateObject("Watcher")->AddComponent<Watcher>();
  // Update writes to these labels without testing them, so they must be set before the first
  // frame.
  watcher->net = Label("lbl_Net", "", 480);
  watcher->back = Label("lbl_Back", "", 440);
  watcher->pause = Label("lbl_Pause", "running", 400);

  GameObject* scroll = Labelled("Scroll", 250, 400);
  auto* panel = scroll->AddComponent<UIPanel>();
  panel->clipping = true;
  panel->clipSize = {200, 200};
  scroll->AddComponent<UIScrollView>();
  // The content is 600 high in a 200 high window, which leaves 400 to scroll.
  CreateObject("Content", scroll)->AddComponent<UISprite>()->SetSize(200, 600);

  // Keeper survives scene loads, so building this scene again would add a second one without the
  // test.
  if (!Find("Keeper")) DontDestroyOnLoad(CreateObject("Keeper"));
}

}  // namespace
}  // namespace tarn

int main(int argc, char** argv) {
  return tarn::app::Launch(argc, argv, [] {
    tarn::RegisterScene("Playground", tarn::BuildPlayground);
    tarn::RegisterScene("Second", [] { tarn::CreateObject("SecondRoot"); });
  });
}

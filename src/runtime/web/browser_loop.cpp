#include "runtime/web/browser_loop.h"

#include <emscripten.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "platform/audio.h"
#include "platform/device.h"
#include "runtime/headless/script_driver.h"
#include "runtime/ui/input_queue.h"
#include "runtime/ui/ui_system.h"
#include "runtime/web/browser_bridge.h"
#include "runtime/web/canvas_painter.h"
#include "runtime/web/web_audio.h"
#include "runtime/web/web_device.h"

namespace tarn::web {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kInputGrace = 0.25;  // frames keep coming this long after input
constexpr double kMaxStep = 0.1;      // longer gaps are crossed by a quiet frame of their own

class BrowserLoop {
 public:
  BrowserLoop(engine::Engine& engine, bool held) : engine_(engine), held_(held) {
    InstallDevice(&device_);
    InstallAudio(&audio_);
    engine_.SetWaker([this] { woken_ = true; });
  }

  void Tick() {
    if (held_) {
      if (tarn_web_take_redraw()) Paint();
      return;
    }
    if (scripting_ || stopped_) return;
    const double now = tarn_web_now();
    const bool redraw = tarn_web_take_redraw();
    const double since = lastFrame_ < 0 ? kFrameSeconds : now - lastFrame_;
    const bool due = lastFrame_ < 0 || !input_.Empty() || woken_ || engine_.NeedsFrameSoon() ||
                     now < lastInput_ + kInputGrace ||
                     engine_.NextDueUnscaledTime() <= engine_.unscaledTime() + since;
    if (due)
      RunFrame(now);
    else if (redraw)
      Paint();
  }

  // A frame at once, from inside the page's event (so that a tapped text field can take the
  // keyboard while the tap still counts as the player's gesture).
  void FrameNow() {
    if (!scripting_ && !stopped_ && !held_) RunFrame(tarn_web_now());
  }

  void Add(ui::InputQueue::Kind kind, Vector2 at = {}, Vector2 delta = {}, std::string text = {}) {
    if (scripting_) return;  // the script is the only player while it runs
    input_.Add(kind, at, delta, std::move(text));
    lastInput_ = tarn_web_now();
  }

  void SetOnline(bool online) { device_.Recording().SetNetworkReachable(online); }

  int RunScript(const std::string& source, const std::string& name) {
    if (scripting_ || stopped_) {
      output_ =
          "the game is " + std::string(stopped_ ? "closed" : "running a script already") + "\n";
      return 2;
    }
    // What the player did just before is the game's first: its frame runs before the script's.
    if (!held_ && !input_.Empty()) RunFrame(tarn_web_now());
    scripting_ = true;
    input_.Clear();
    const int64_t framesBefore = engine_.frameCount();
    scriptFrameStart_ = -1;
    std::ostringstream out;
    headless::ScriptDriver driver({engine_, audio_.Recording(), device_.Recording(), true, out, out,
                                   [this](double seconds) { WaitInPage(seconds); }});
    const int status = driver.Run(source, name);
    output_ = out.str();
    scripting_ = false;
    held_ = false;
    // The script's frames kept the engine's time with the wall clock; one that ran none (a check,
    // a dump) leaves the time since the last frame to be made up.
    if (engine_.frameCount() != framesBefore) lastFrame_ = tarn_web_now();
    Paint();
    return status;
  }
  const std::string& ScriptOutput() const { return output_; }

 private:
  void RunFrame(double now) {
    const double delta = lastFrame_ < 0 ? kFrameSeconds : std::max(0.0, now - lastFrame_);
    lastFrame_ = now;
    woken_ = false;
    if (delta > kMaxStep) engine_.Frame(delta - kFrameSeconds);
    engine_.Frame(delta > kMaxStep ? kFrameSeconds : delta,
                  [this] { input_.Apply(engine_, ui::UiSystem::Shared()); });
    Paint();
    tarn_web_frame_done((tarn_web_now() - now) * 1000, engine_.SceneName().c_str());
    if (device_.Recording().QuitRequested()) Stop();
  }

  // A script's wait between its frames: the frame is shown, and the page gets its turn.
  void WaitInPage(double seconds) {
    const double start = tarn_web_now();
    Paint();
    // The frame's work: from the end of the last wait (the driver then ran the frame) to now.
    if (scriptFrameStart_ >= 0)
      tarn_web_frame_done((tarn_web_now() - scriptFrameStart_) * 1000, engine_.SceneName().c_str());
    emscripten_sleep(
        static_cast<unsigned>(std::max(0.0, seconds - (tarn_web_now() - start)) * 1000));
    scriptFrameStart_ = tarn_web_now();
  }

  void Paint() {
    painter_.Paint(ui::UiSystem::Shared().CollectDrawList());
    // The on-screen keyboard is up only while a text field has the focus.
    const bool typing = ui::UiSystem::Shared().FocusedInput() != nullptr;
    if (typing != typing_) tarn_web_text_input(typing);
    typing_ = typing;
  }

  void Stop() {
    stopped_ = true;
    emscripten_cancel_main_loop();
  }

  engine::Engine& engine_;
  WebDevice device_;
  WebAudio audio_;
  CanvasPainter painter_;
  ui::InputQueue input_;
  double lastFrame_ = -1;
  double lastInput_ = -1;
  double scriptFrameStart_ = -1;
  bool held_;
  bool woken_ = false;
  bool typing_ = false;
  bool scripting_ = false;
  bool stopped_ = false;
  std::string output_;
};

BrowserLoop* loop = nullptr;

}  // namespace

void RunInBrowser(engine::Engine& engine, const std::string& firstScene, bool held) {
  static BrowserLoop browserLoop(engine, held);
  loop = &browserLoop;
  tarn_web_start();
  engine.StartScene(firstScene);
  emscripten_set_main_loop([] { loop->Tick(); }, 0, false);
}

}  // namespace tarn::web

// What the page calls: its input, in canvas units, and the script runner.
extern "C" {

EMSCRIPTEN_KEEPALIVE void tarn_web_pointer(int kind, double x, double y) {
  using Kind = tarn::ui::InputQueue::Kind;
  const Kind kinds[] = {Kind::Down, Kind::Move, Kind::Up};
  if (!tarn::web::loop || kind < 0 || kind > 2) return;
  tarn::web::loop->Add(kinds[kind], {static_cast<float>(x), static_cast<float>(y)});
}

EMSCRIPTEN_KEEPALIVE void tarn_web_wheel(double x, double y, double dx, double dy) {
  if (!tarn::web::loop) return;
  tarn::web::loop->Add(tarn::ui::InputQueue::Kind::Wheel,
                       {static_cast<float>(x), static_cast<float>(y)},
                       {static_cast<float>(dx), static_cast<float>(dy)});
}

// 0 back, 1 backspace, 2 enter, 3 the page hidden, 4 the page shown.
EMSCRIPTEN_KEEPALIVE void tarn_web_key(int key) {
  using Kind = tarn::ui::InputQueue::Kind;
  const Kind kinds[] = {Kind::Back, Kind::Backspace, Kind::Enter, Kind::Pause, Kind::Resume};
  if (!tarn::web::loop || key < 0 || key > 4) return;
  tarn::web::loop->Add(kinds[key]);
}

EMSCRIPTEN_KEEPALIVE void tarn_web_text(const char* text) {
  if (tarn::web::loop && text && *text)
    tarn::web::loop->Add(tarn::ui::InputQueue::Kind::Text, {}, {}, text);
}

EMSCRIPTEN_KEEPALIVE void tarn_web_online(int online) {
  if (tarn::web::loop) tarn::web::loop->SetOnline(online != 0);
}

EMSCRIPTEN_KEEPALIVE void tarn_web_frame_now() {
  if (tarn::web::loop) tarn::web::loop->FrameNow();
}

// Runs a script to its end (the page awaits it); its status, and its output afterwards.
EMSCRIPTEN_KEEPALIVE int tarn_web_run_script(const char* source, const char* name) {
  if (!tarn::web::loop) return 2;
  return tarn::web::loop->RunScript(source ? source : "", name && *name ? name : "script");
}

EMSCRIPTEN_KEEPALIVE const char* tarn_web_script_output() {
  return tarn::web::loop ? tarn::web::loop->ScriptOutput().c_str() : "";
}
}

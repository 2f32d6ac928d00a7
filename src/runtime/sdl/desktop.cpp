#include "runtime/sdl/desktop.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/audio.h"
#include "platform/device.h"
#include "runtime/sdl/desktop_input.h"
#include "runtime/sdl/desktop_window.h"
#include "runtime/sdl/frame_clock.h"
#include "runtime/sdl/sdl_audio.h"
#include "runtime/sdl/sdl_device.h"
#include "runtime/sdl/sprite_textures.h"
#include "runtime/ui/shown_frame.h"
#include "runtime/ui/ui_system.h"

namespace tarn::sdl {
namespace {

void SetHints() {
  // The screen may sleep unless the game asks to keep it awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A click that focuses the window is a tap too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The Android back key arrives as a key press instead of closing the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

// SDL's video for the length of a run, counted so that a caller's own use of SDL survives it.
class VideoSession {
 public:
  VideoSession() : ok_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
  ~VideoSession() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// What other threads reach through the engine's waker. It outlives the run, so that a late wake
// finds it closed instead of gone.
struct WakeLine {
  Uint32 eventType = 0;
  std::atomic<bool> open{true};
  std::atomic<bool> pending{false};

  void Wake() {
    if (!open || pending.exchange(true)) return;  // one queued wake is enough
    SDL_Event event{};
    event.type = eventType;
    if (SDL_PushEvent(&event) != 1) pending = false;
  }
};

// A wait at least this long counts as the loop resting.
constexpr double kRestSeconds = 0.1;

double Now() {
  static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

class DesktopLoop {
 public:
  DesktopLoop(engine::Engine& engine, DesktopWindow& window, SdlDevice& device, SdlAudio& audio,
              const DesktopOptions& options)
      : engine_(engine), window_(window), device_(device), audio_(audio), options_(options) {
    wake_->eventType = SDL_RegisterEvents(1);
    std::shared_ptr<WakeLine> line = wake_;
    if (wake_->eventType != static_cast<Uint32>(-1)) engine_.SetWaker([line] { line->Wake(); });
    // A vsynced present waits for the display itself; the loop then only sleeps most of the way.
    if (window_.Vsync()) clock_.interval *= 0.75;
    clock_.lastInput = Now();  // the first moments after start count as busy
    engine_.SetFollowsWallClock(true);
  }
  ~DesktopLoop() {
    engine_.SetFollowsWallClock(false);
    wake_->open = false;
    engine_.SetWaker({});
  }
  DesktopLoop(const DesktopLoop&) = delete;
  DesktopLoop& operator=(const DesktopLoop&) = delete;

  int Run() {
    for (;;) {
      if (!WaitForFrame()) return 0;
      RunFrame();
      ++frames_;
      std::vector<ui::DrawItem> items = ui::UiSystem::Shared().CollectDrawList();
      const bool screenshot = !options_.screenshotPath.empty() &&
                              frames_ >= std::max(1, options_.screenshotAfterFrames);
      const bool differs = screenshot || shown_.Differs(items);
      if (differs) {
        window_.Render(items);
        if (screenshot) return SaveScreenshot();
        window_.Present();
        shown_.Remember(std::move(items));
        presentedSinceRest_ = true;
        if (!shownOnce_) AfterTheFirstFrame();
      }
      Count(differs);
      SyncTextInput();
      if (device_.QuitRequested()) return 0;
    }
  }

 private:
  void AfterTheFirstFrame() {
    shownOnce_ = true;
    // Opening the mixer takes tens of milliseconds that the first frame need not wait for.
    audio_.Open();
    DropPrefetchedSprites();
  }

  // Drawing leaves memory freed behind it (sprites rasterised, pixels read back for the static
  // layer, files parsed at start), but glibc keeps the pages of freed memory below the top of its
  // heap unless asked: they are handed back when the loop rests after a frame was shown.
  void HandBackFreedMemory(double next) {
    if (!presentedSinceRest_ || next - Now() < kRestSeconds) return;
    presentedSinceRest_ = false;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
  }

  void Count(bool presented) {
    if (!options_.counts) return;
    options_.counts->frames = frames_;
    options_.counts->presents += presented ? 1 : 0;
  }

  // Sleeps until the next frame is due, gathering events; false when the window closes.
  bool WaitForFrame() {
    const bool screenshot = !options_.screenshotPath.empty();
    double next =
        clock_.NextFrame(screenshot || engine_.NeedsFrameSoon(), engine_.ApplicationPaused(),
                         engine_.unscaledTime(), engine_.NextDueUnscaledTime());
    // What arrived while the last frame ran belongs to the next one, even when it is due at once.
    for (SDL_Event event; SDL_PollEvent(&event);)
      if (!Handle(event, next)) return false;
    HandBackFreedMemory(next);
    for (;;) {
      const double wait = next - Now();
      if (wait <= 0) {
        due_ = next;
        return true;
      }
      // Rounded up: waking early for a timer would cost a wasted frame.
      const int ms = std::isfinite(wait)
                         ? static_cast<int>(std::min(std::ceil(wait * 1000), double{INT_MAX}))
                         : -1;
      SDL_Event event;
      if (!SDL_WaitEventTimeout(&event, ms)) continue;
      do {
        if (!Handle(event, next)) return false;
      } while (SDL_PollEvent(&event));
    }
  }

  // Takes one event; moves `next` forward when it needs a frame. False on a close.
  bool Handle(const SDL_Event& event, double& next) {
    const double soon = clock_.Paced();
    if (event.type == SDL_QUIT) return false;
    if (event.type == wake_->eventType) {
      wake_->pending = false;
      next = std::min(next, soon);
      return true;
    }
    if (event.type == SDL_RENDER_DEVICE_RESET || event.type == SDL_RENDER_TARGETS_RESET) {
      if (event.type == SDL_RENDER_DEVICE_RESET) window_.ClearTextures();
      shown_.Forget();
      window_.ForgetShownFrame();
      next = std::min(next, soon);
      return true;
    }
    if (event.type == SDL_WINDOWEVENT) {
      const auto what = event.window.event;
      if (what == SDL_WINDOWEVENT_CLOSE) return false;
      if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED) {
        shown_.Forget();
        window_.ForgetShownFrame();
        next = std::min(next, soon);
      }
    }
    if (input_.Take(event, window_.View(), window_.PixelsPerPoint())) {
      clock_.lastInput = Now();
      next = std::min(next, soon);
    }
    return true;
  }

  void RunFrame() {
    const double now = Now();
    const FrameClock::Steps steps = clock_.Split(now);
    clock_.Started(now, due_);
    if (steps.gap > 0) engine_.Frame(steps.gap);
    engine_.Frame(steps.frame, [this] { input_.Apply(engine_, ui::UiSystem::Shared()); });
  }

  int SaveScreenshot() {
    std::string why;
    const bool saved = window_.SaveCanvas(options_.screenshotPath, why);
    window_.Present();
    if (saved) return 0;
    engine::LogLine("cannot write the screenshot " + options_.screenshotPath + " (" + why + ")");
    return 1;
  }

  // The system keyboard (and its on-screen form) is up only while a text field has the focus.
  void SyncTextInput() {
    const bool wanted = ui::UiSystem::Shared().FocusedInput() != nullptr;
    if (wanted == static_cast<bool>(SDL_IsTextInputActive())) return;
    if (wanted)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }

  engine::Engine& engine_;
  DesktopWindow& window_;
  SdlDevice& device_;
  SdlAudio& audio_;
  const DesktopOptions& options_;
  DesktopInput input_;
  FrameClock clock_;
  double due_ = FrameClock::kNever;  // when the frame about to run was due
  ui::ShownFrame shown_;
  std::shared_ptr<WakeLine> wake_ = std::make_shared<WakeLine>();
  int frames_ = 0;
  bool shownOnce_ = false;
  bool presentedSinceRest_ = false;
};

// The scene's sprites, sized for the window about to open, are rasterised while it opens (most of
// the first frame's own work otherwise); the first frame takes them, and the rest go after it.
class SpritesAhead {
 public:
  SpritesAhead(int windowWidth, int windowHeight) {
    const CanvasView view = CanvasView::Fit(windowWidth, windowHeight);
    std::vector<SpriteWanted> wanted;
    for (const ui::DrawItem& item : ui::UiSystem::Shared().CollectDrawList())
      if (item.kind == ui::DrawItem::Kind::Sprite)
        wanted.push_back({item.spritePath, std::fabs(item.size.x) * view.scale,
                          std::fabs(item.size.y) * view.scale});
    PrefetchSprites(wanted);
  }
  ~SpritesAhead() { DropPrefetchedSprites(); }
  SpritesAhead(const SpritesAhead&) = delete;
  SpritesAhead& operator=(const SpritesAhead&) = delete;
};

// Installs the run's device and audio for its length.
class Installed {
 public:
  Installed(Device& device, AudioDevice& audio) {
    InstallDevice(&device);
    InstallAudio(&audio);
  }
  ~Installed() {
    InstallAudio(nullptr);
    InstallDevice(nullptr);
  }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
};

}  // namespace

bool DisplayAvailable(std::string& why) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(driver && *driver) && !(x11 && *x11) && !(wayland && *wayland)) {
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  // Started once and left running: a second start costs as much as the first (tens of ms of
  // the time to the first frame), and the run that follows needs it anyway.
  static bool started = false;
  SetHints();  // some are read when the video starts
  if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  started = true;
  if (SDL_GetNumVideoDisplays() > 0) return true;
  why = "the video driver reports no screen";
  return false;
}

int RunDesktop(engine::Engine& engine, const DesktopOptions& options) {
  SetHints();
  VideoSession video;
  if (!video.ok()) {
    engine::LogLine(std::string("cannot start the window system: ") + SDL_GetError());
    return 1;
  }
  SdlAudio audio(options.soundsFolder, SdlAudio::Opening::Later);
  SdlDevice device(options.networkReachable);
  Installed installed(device, audio);
  const SpritesAhead spritesAhead(options.windowWidth, options.windowHeight);
  DesktopWindow window;
  if (std::string why;
      !window.Open(options.title, options.windowWidth, options.windowHeight, why)) {
    engine::LogLine(why);
    return 1;
  }
  SDL_StopTextInput();
  DesktopLoop loop(engine, window, device, audio, options);
  return loop.Run();
}

}  // namespace tarn::sdl

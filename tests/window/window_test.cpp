// The desktop runtime for real, in a window under Xvfb: the test scene drawn and checked pixel by
// pixel in the screenshot, the canvas letterboxed in a landscape window, input pushed through SDL's
// event queue reaching the game, quitting, closing, and a loop that sleeps when nothing moves yet
// wakes for timers and for other threads.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "differing_pixels.h"
#include "platform/alerts.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "runtime/engine/engine.h"
#include "runtime/sdl/desktop.h"
#include "runtime/sdl/desktop_window.h"
#include "runtime/sdl/sdl_audio.h"
#include "runtime/sdl/window_renderer.h"
#include "runtime/ui/ui_system.h"
#include "test_scene.h"

namespace tarn::sdl {
namespace {

using namespace tarn::test;

// Channels are ints from 0 to 255, so Near can subtract them without wrapping as bytes would.
struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Rounds to the nearest step and drops alpha, so it suits opaque colours. kBackground (0.10, 0.20,
// 0.40) becomes (26, 51, 102), as 25.5 rounds up.
Rgb Expect(Color c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}

// Ordinary source-over blending onto an opaque colour, worked out in floats and rounded once at
// the end. kGlass at alpha 0.5 over kBackground gives (0.15, 0.5, 0.35), which is (38, 128, 89).
Rgb Over(Color top, Color under) {
  const float a = top.a;
  return Expect({top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a),
                 top.b * a + under.b * (1 - a), 1});
}

// A screenshot read back, with its pixels addressed in canvas units.
class Picture {
 public:
  // A file that cannot be loaded or converted leaves the surface null. Tests must check ok()
  // before they use the size or the pixels, since those accessors dereference the pointer
  // unchecked.
  explicit Picture(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return;
    // Converted to three bytes a pixel because At steps through a row in threes, whatever layout
    // the PNG was loaded in.
    surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
  }
  // Takes ownership of the surface and does not convert it, so the caller must hand over one that
  // is already in RGB24 for At to read it properly.
  explicit Picture(SDL_Surface* surface) : surface_(surface) {}
  ~Picture() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  // A copy would hold the same surface pointer and both destructors would free it. Helpers that
  // return a picture therefore pass a unique_ptr.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool ok() const { return surface_ != nullptr; }
  const SDL_Surface* surface() const { return surface_; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  // Pixels per canvas unit, taken from the width. It holds for the height too as long as the
  // picture shows exactly the canvas, so AtCanvas and Count do not suit a picture that includes
  // the letterbox bars.
  float scale() const { return surface_->w / kCanvasWidth; }

  Rgb At(int x, int y) const {
    // Rows are stepped by pitch, since SDL may pad a row beyond 3 * width bytes. Coordinates are
    // not checked here.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  }
  Rgb AtCanvas(Vector2 p) const {
    // Canvas coordinates start at the centre with y pointing up, while pixels start at the top
    // left with y pointing down, hence the shift in x and the flip in y. A point right on the
    // right edge would give x = width(), one past the row, so the result is clamped.
    const int x = std::clamp(static_cast<int>((p.x + kCanvasWidth / 2) * scale()), 0, width() - 1);
    const int y =
        std::clamp(static_cast<int>((kCanvasHeight / 2 - p.y) * scale()), 0, height() - 1);
    return At(x, y);
  }
  // The pixels of a canvas rectangle that pass a test, and where they lie.
  template <class F>
  int Count(Vector2 center, Vector2 size, F&& passes, Vector2* min = nullptr,
            Vector2* max = nullptr) const {
    // The count also tells whether min and max have been started. The first passing pixel
    // overwrites whatever the caller left in them, so they need no initial value and can be
    // reused. When nothing passes they stay untouched, so check the count before trusting them.
    int count = 0;
    const float s = scale();
    // The rectangle is cut to the picture, and its right and bottom bounds are exclusive. A
    // rectangle that lies wholly outside gives an empty loop and a count of 0.
    const int x0 = std::max(0, static_cast<int>((center.x - size.x / 2 + kCanvasWidth / 2) * s));
    const int x1 =
        std::min(width(), static_cast<int>((center.x + size.x / 2 + kCanvasWidth / 2) * s));
    const int y0 = std::max(0, static_cast<int>((kCanvasHeight / 2 - center.y - size.y / 2) * s));
    const int y1 =
        std::min(height(), static_cast<int>((kCanvasHeight / 2 - center.y + size.y / 2) * s));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        if (!passes(At(x, y))) continue;
        // Back from pixels to canvas units, the inverse of AtCanvas, using the pixel's top left
        // corner. As y is flipped, min.y is the lowest edge of what was found and max.y the
        // highest.
        const Vector2 p{x / s - kCanvasWidth / 2, kCanvasHeight / 2 - y / s};
        if (min && (count == 0 || p.x < min->x)) min->x = p.x;
        if (min && (count == 0 || p.y < min->y)) min->y = p.y;
        if (max && (count == 0 || p.x > max->x)) max->x = p.x;
        if (max && (count == 0 || p.y > max->y)) max->y = p.y;
        ++count;
      }
    return count;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

::testing::AssertionResult Near(Rgb found, Rgb expected, int tolerance = 10) {
  // Each channel is compared by itself, so one that is off by more than the tolerance fails the
  // match even if the other two are exact. A tolerance of 0 demands equality.
  if (std::abs(found.r - expected.r) <= tolerance && std::abs(found.g - expected.g) <= tolerance &&
      std::abs(found.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "found (" << found.r << "," << found.g << "," << found.b << ") expected (" << expected.r
         << "," << expected.g << "," << expected.b << ")";
}

bool IsTitleColor(Rgb p) {
  // kTitleColor is (255, 217, 26); the limits leave room for slightly blended glyph edges. They
  // still shut out the scene's other strong colours: the clipped sprite's orange is (255, 128, 0)
  // and fails on green, and the white marks and line fail on blue.
  return p.r > 200 && p.g > 160 && p.b < 90;
}

std::string ShotPath(const std::string& name) {
  const char* keep = std::getenv("TARN_KEEP_SCREENSHOTS");  // a folder to look at them in
  const std::filesystem::path folder =
      keep && *keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path();
  // The driver's name goes into the file name, so runs of the same test under different renderers
  // do not overwrite each other's pictures.
  const char* driver = std::getenv("SDL_RENDER_DRIVER");
  return (folder / ("tarn-window-" + name + "-" + (driver ? driver : "default") + ".png")).string();
}

const std::string kSounds = std::string(TARN_WINDOW_FIXTURES) + "/sounds";

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to open a
    // window without a display. TearDown still runs.
    if (!DisplayAvailable(why)) GTEST_FAIL() << "no display: " << why;
    UseWindowFixtures();
  }
  // The UI system is shared by the whole process and outlives the fixture. An alert left open by
  // one test would otherwise be drawn over the scene of the next.
  void TearDown() override { ui::UiSystem::Shared().CloseAllAlerts(); }

  // The test scene's draw list after its first frame.
  std::vector<ui::DrawItem> FirstDrawList() {
    RegisterWindowTestScene();
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(engine_.StartScene(kWindowTestScene));
    // The list is collected after one frame has run. Tests can then edit copies of it and render
    // them in windows of their own, without running the engine again.
    engine_.Frame(1.0 / 60);
    return ui::UiSystem::Shared().CollectDrawList();
  }

  // Runs the test scene in a window of that size; the status RunDesktop returned.
  int Run(DesktopOptions options, std::function<void()> extend = {}) {
    // Options are taken by value, so filling in the default folder does not change the caller's
    // copy.
    if (options.soundsFolder.empty()) options.soundsFolder = kSounds;
    // The scene is registered anew for each run, so that this run's `extend` is the one StartScene
    // builds with. The callback runs inside Run, so it may capture the caller's locals by
    // reference.
    RegisterWindowTestScene(std::move(extend));
    EXPECT_TRUE(engine_.StartScene(kWindowTestScene));
    return RunDesktop(engine_, options);
  }

  static DesktopOptions Shot(const std::string& name, int width, int height, int frames = 3) {
    DesktopOptions options;
    options.windowWidth = width;
    options.windowHeight = height;
    options.screenshotPath = ShotPath(name);
    // The tests that use these options never ask to quit: the run ends once the screenshot has
    // been taken, so `frames` also sets how long the scene lives.
    options.screenshotAfterFrames = frames;
    return options;
  }

  // GoogleTest builds a new fixture for each test, so scenes do not carry over from test to test.
  // Within a test the engine outlives Run, which lets tests read their components after the run
  // has returned.
  engine::Engine engine_;
};

TEST_F(WindowTest, DrawsSpritesFillsClipsAndLinesWhereTheSceneSaysAndNothingForMissingFiles) {
  const DesktopOptions options = Shot("scene", 540, 960);
  ASSERT_EQ(Run(options), 0);
  Picture shot(options.screenshotPath);
  ASSERT_TRUE(shot.ok()) << IMG_GetError();
  EXPECT_EQ(shot.width(), 540);
  EXPECT_EQ(shot.height(), 960);

  const Rgb background = Expect(kBackground);
  const float lineY = kLineFrom.y;
  struct Case {
    const char* what;
    Vector2 at;
    Rgb expected;
  };
  // Points are chosen to fall clearly on one side of an edge. The swatch is 200 units wide, so
  // (85, 85) from its centre is inside the box but about 120 away, outside the circle's radius of
  // 100. The clip is 200 by 40, so offsets of 150 across and 35 up lie beyond its half sizes of
  // 100 and 20.
  const Case cases[] = {
      {"background: a white sprite tinted", {0, 560}, background},
      {"svg colour at the swatch's centre", kSwatchAt, Expect(kSwatch)},
      {"the swatch is a circle: its box corner is empty",
       {kSwatchAt.x + 85, kSwatchAt.y + 85},
       background},
      {"half-transparent tint blends over the background", kGlassAt, Over(kGlass, kBackground)},
      {"line core", {0, lineY}, {255, 255, 255}},
      {"line core near its end", {kLineTo.x - 4, lineY}, {255, 255, 255}},
      {"beside the line", {0, lineY + kLineWidth}, background},
      {"past the line's end", {kLineTo.x + 8, lineY}, background},
      {"radial quarter: top right", {kRadialAt.x + 50, kRadialAt.y + 50}, Expect(kRadialColor)},
      {"radial quarter: not top left", {kRadialAt.x - 50, kRadialAt.y + 50}, background},
      {"radial quarter: not bottom right", {kRadialAt.x + 50, kRadialAt.y - 50}, background},
      {"horizontal half: left part", {kBarAt.x - 50, kBarAt.y}, Expect(kFillBarColor)},
      {"horizontal half: not the right part", {kBarAt.x + 50, kBarAt.y}, background},
      {"clipped sprite inside the clip", kClipAt, Expect(kClippedColor)},
      {"clipped sprite beyond the clip's width", {kClipAt.x + 150, kClipAt.y}, background},
      {"clipped sprite beyond the clip's height", {kClipAt.x, kClipAt.y + 35}, background},
      {"missing and unreadable sprites draw nothing", {0, 0}, background},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(shot.AtCanvas(c.at), c.expected)) << c.what;

  // The stroke's rim is anti-aliased: some pixel across it lies strictly between the two colours.
  bool blended = false;
  // The stroke is 16 units wide, so its edge lies 8 units from the middle; the samples run from 6
  // to 10 in quarter units to catch the edge pixel wherever it falls. Red is compared because it
  // spans most, from 26 in the background to 255 in the line, and a blend must lie between 56 and
  // 225.
  for (float dy = kLineWidth / 2 - 2; dy <= kLineWidth / 2 + 2; dy += 0.25f) {
    const Rgb p = shot.AtCanvas({0, lineY + dy});
    blended = blended || (p.r > background.r + 30 && p.r < 225);
  }
  EXPECT_TRUE(blended) << "the line's edge is hard";
}

TEST_F(WindowTest, DrawsLabelsInTheirBoxesAlignedWithShadows) {
  const DesktopOptions options = Shot("labels", 540, 960);
  ASSERT_EQ(Run(options), 0);
  Picture shot(options.screenshotPath);
  ASSERT_TRUE(shot.ok());

  Vector2 min, max;
  // Collects the number of title-coloured pixels in the box and their bounds in a single pass; the
  // checks on centring and height below use those bounds.
  const int title = shot.Count(kTitleAt, kTitleSize, IsTitleColor, &min, &max);
  EXPECT_GT(title, 1500) << "\"Tarn\" at 120 units, bold";
  // Centred in its box both ways, and about as tall as its size.
  EXPECT_NEAR((min.x + max.x) / 2, kTitleAt.x, 12);
  EXPECT_NEAR((min.y + max.y) / 2, kTitleAt.y, 20);
  EXPECT_GT(max.y - min.y, 70);
  // The shadow: darker than the background, just below and right of the glyphs.
  const Rgb dark = Over({0, 0, 0, 0.45f}, kBackground);
  // Black at 0.45 over the background is (14, 28, 56). The tolerance of 6 keeps plain background,
  // (26, 51, 102), out of the count, as it already differs by 12 in red.
  EXPECT_GT(shot.Count(kTitleAt, kTitleSize, [&](Rgb p) { return Near(p, dark, 6); }), 150);

  const int left = shot.Count(kLeftLabelAt, kLeftLabelSize, IsTitleColor, &min, &max);
  EXPECT_GT(left, 300);
  EXPECT_NEAR(min.x, kLeftLabelAt.x - kLeftLabelSize.x / 2, 12)
      << "left-aligned text starts at the box";
  // The box runs from -300 to 300. The text must end before -150, in the left quarter, which
  // centred or right-aligned text would not do.
  EXPECT_LT(max.x, kLeftLabelAt.x - 150);

  // Text colour appears nowhere else.
  const int everywhere = shot.Count({0, 0}, {kCanvasWidth, kCanvasHeight}, IsTitleColor);
  // The sum is right because the boxes do not overlap: the title's spans y from 70 to 230 and the
  // left label's from -60 to 20. A glyph that spilled out of its box would make the total larger
  // than the sum.
  EXPECT_EQ(everywhere, title + left);
}

TEST_F(WindowTest, LetterboxesTheCanvasInALandscapeWindow) {
  const DesktopOptions options = Shot("landscape", 800, 600);
  ASSERT_EQ(Run(options), 0);
  Picture shot(options.screenshotPath);
  ASSERT_TRUE(shot.ok());
  // The whole canvas, at the scale that fits the height, keeps its proportions.
  EXPECT_EQ(shot.height(), 600);
  // The canvas is 9 by 16, so at 600 high it is 337.5 wide, cut to 337. The picture is narrower
  // than the 800 of the window because the screenshot leaves the bars out.
  EXPECT_EQ(shot.width(), 337);
  const Rgb corner = Expect(kCornerColor);
  // The points are given in pixels from the picture's own edges, so a canvas that was shifted or
  // cropped would lose at least one mark.
  for (auto [x, y] : {std::pair{2, 2},
                      {shot.width() - 3, 2},
                      {2, shot.height() - 3},
                      {shot.width() - 3, shot.height() - 3}})
    EXPECT_TRUE(Near(shot.At(x, y), corner)) << "corner mark at " << x << "," << y;
  EXPECT_TRUE(Near(shot.AtCanvas(kSwatchAt), Expect(kSwatch)));
}

TEST_F(WindowTest, BarsFillTheWindowBesideTheCanvas) {
  // The window as a whole: bars left and right, the canvas between them.
  RegisterWindowTestScene();
  ASSERT_TRUE(engine_.StartScene(kWindowTestScene));
  // The test opens its own DesktopWindow instead of calling RunDesktop, so it has to start SDL's
  // video itself. The block below makes sure the window is destroyed before the subsystem is shut
  // down.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    DesktopWindow window;
    std::string why;
    ASSERT_TRUE(window.Open("bars", 800, 600, why)) << why;
    engine_.Frame(1.0 / 60);
    window.Render(ui::UiSystem::Shared().CollectDrawList());
    // Read before Present, since SDL gives no promise about what the back buffer holds afterwards.
    Picture whole(window.ReadPixels({0, 0, 800, 600}));
    window.Present();
    ASSERT_TRUE(whole.ok());
    const Rgb bar{kLetterboxColor.r, kLetterboxColor.g, kLetterboxColor.b};
    const Rgb background = Expect(kBackground);
    for (int y : {0, 300, 599}) {
      EXPECT_TRUE(Near(whole.At(0, y), bar, 0));
      // The canvas takes the 337 columns from 231 to 567. Columns 230 and 568 are the bar pixels
      // right beside it, and with a tolerance of 0 even a faint bleed from the canvas fails.
      EXPECT_TRUE(Near(whole.At(230, y), bar, 0));
      EXPECT_TRUE(Near(whole.At(568, y), bar, 0));
      EXPECT_TRUE(Near(whole.At(799, y), bar, 0));
    }
    EXPECT_TRUE(Near(whole.At(400, 40), background));
    // Nothing drawn spills out of the canvas: the corner marks end at its edges.
    EXPECT_TRUE(Near(whole.At(232, 5), Expect(kCornerColor)));
    EXPECT_TRUE(Near(whole.At(564, 594), Expect(kCornerColor)));
    EXPECT_TRUE(Near(whole.At(567, 300), background)) << "the canvas has no seam at its edge";
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Pixels of the two pictures that differ (-1 when their sizes do).
int DifferingPixels(const Picture& a, const Picture& b) {
  // Qualified because this function's own name hides the one in test.
  return test::DifferingPixels(a.surface(), b.surface());
}

// The start of the list that stayed the same comes from the window's layer texture; the frame is
// the one drawn whole, pixel for pixel, whether the layer is kept, cut back or extended.
TEST_F(WindowTest, DrawsTheUnchangedStartOfTheListFromItsLayerPixelForPixel) {
  const std::vector<ui::DrawItem> before = FirstDrawList();
  ASSERT_GT(before.size(), 8u);
  // Half way down the list, so that there are unchanged items both before and after the one that
  // moves.
  const size_t changed = before.size() / 2;
  // Each call starts from the untouched list, so the offsets do not add up. The results for 7 and
  // 14 share their first `changed` items with `before` and with each other, and differ from each
  // other just in that one item's position.
  auto moved = [&](float dx) {
    std::vector<ui::DrawItem> items = before;
    items[changed].color = {1, 0, 1, 1};
    items[changed].center.x += dx;
    return items;
  };
  const std::vector<ui::DrawItem> after = moved(7), later = moved(14);
  const size_t all = before.size();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // At 450 by 800 the canvas fills the window; at 800 by 600 it sits between bars, so its origin
  // in the window is not zero.
  for (const SDL_Point size : {SDL_Point{450, 800}, SDL_Point{800, 600}}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    DesktopWindow window;
    std::string why;
    ASSERT_TRUE(window.Open("layer", size.x, size.y, why)) << why;
    // The kept frame is a second way to avoid drawing. With it on, matching pixels could come from
    // the last frame instead of from the layer under test.
    window.keptFrame().Disable();
    const SDL_Rect canvas = window.View().PixelRect();
    // `kept` is the number of items from the start of the list that the layer must hold after this
    // Render. That is how the test knows which path drew the picture, as the pixels alone are
    // meant to look the same.
    auto draw = [&](const std::vector<ui::DrawItem>& items, size_t kept) {
      window.Render(items);
      EXPECT_EQ(window.staticLayer().KeptItems(), kept);
      auto picture = std::make_unique<Picture>(window.ReadPixels(canvas));
      window.Present();
      return picture;
    };
    // The order of these draws is the test. A new list keeps nothing, and its repeat keeps
    // everything. Changing one item cuts the layer back to the `changed` items before it, where it
    // stays while that item moves on. When the list repeats, the layer grows to cover it again.
    const auto whole = draw(before, 0);
    draw(before, all);
    EXPECT_EQ(DifferingPixels(*draw(before, all), *whole), 0) << "kept whole";
    draw(after, changed);
    const auto moving = draw(later, changed);
    const auto extended = draw(later, all);
    const auto still = draw(later, all);
    // Forgetting the layer forces a full draw of the same list, which serves as the reference for
    // the three pictures before it.
    window.ForgetStaticLayer();
    const auto laterWhole = draw(later, 0);
    // Without this the equalities below would prove little: a change hidden behind other items
    // would also give equal pictures.
    EXPECT_GT(DifferingPixels(*laterWhole, *whole), 0) << "the change shows";
    EXPECT_EQ(DifferingPixels(*moving, *laterWhole), 0) << "cut back";
    EXPECT_EQ(DifferingPixels(*extended, *laterWhole), 0) << "extended";
    EXPECT_EQ(DifferingPixels(*still, *laterWhole), 0) << "kept whole again";
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Where OpenGL would rasterise on the CPU, the window draws with SDL's own renderer instead; a
// renderer chosen in SDL_RENDER_DRIVER is kept. What OpenGL is here is asked of it directly.
TEST_F(WindowTest, DrawsWithSdlsOwnRendererWhereOpenGlWouldRasteriseOnTheCpu) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  std::string glName;
  {
    SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    ASSERT_NE(probe, nullptr) << SDL_GetError();
    int opengl = -1;
    // The position of the OpenGL driver in SDL's list depends on the build, so it is looked up by
    // name.
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
      SDL_RendererInfo info;
      if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == "opengl") opengl = i;
    }
    ASSERT_GE(opengl, 0) << "SDL has no OpenGL renderer here";
    SDL_Renderer* gl = SDL_CreateRenderer(probe, opengl, 0);
    ASSERT_NE(gl, nullptr) << SDL_GetError();
    using GetString = const unsigned char* (*)(unsigned);
    // SDL looks the function up at run time, so the test needs no OpenGL header. The call needs a
    // current context, which the renderer created above provides, so it must come before that
    // renderer is destroyed.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    ASSERT_NE(getString, nullptr);
    glName = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
    SDL_DestroyRenderer(gl);
    SDL_DestroyWindow(probe);
  }
  const char* chosen = std::getenv("SDL_RENDER_DRIVER");
  // With no driver chosen, a name such as llvmpipe makes RasterisesOnTheCpu true and the window
  // must report "software"; a graphics card's name must give "opengl".
  const std::string expected =
      chosen ? chosen : (RasterisesOnTheCpu(glName) ? "software" : "opengl");
  {
    DesktopWindow window;
    std::string why;
    ASSERT_TRUE(window.Open("chosen", 450, 800, why)) << why;
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(window.renderer(), &info), 0);
    EXPECT_EQ(info.name, expected) << "OpenGL here is " << glName;
    if (expected == "software") {
      EXPECT_FALSE(window.Vsync()) << "its presents do not wait for the display";
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Here the back buffer keeps its pixels (Mesa's OpenGL rasteriser and SDL's own renderer both do),
// so after the two frames that find that out a frame redraws only where its list differs from the
// last. It is still the frame drawn whole, pixel for pixel, whatever the change.
TEST_F(WindowTest, RedrawsOnlyWhereTheListChangedPixelForPixel) {
  const std::vector<ui::DrawItem> before = FirstDrawList();
  auto find = [&](ui::DrawItem::Kind kind) {
    // The search starts at the second item, so the sprite it finds is never the first in the list.
    // A kind that is missing yields before.size(), which the assertion below catches before the
    // index is used.
    const auto it = std::find_if(before.begin() + 1, before.end(),
                                 [kind](const ui::DrawItem& item) { return item.kind == kind; });
    return static_cast<size_t>(it - before.begin());
  };
  const size_t sprite = find(ui::DrawItem::Kind::Sprite), label = find(ui::DrawItem::Kind::Label),
               line = find(ui::DrawItem::Kind::Line);
  ASSERT_LT(std::max({sprite, label, line}), before.size());
  struct Step {
    const char* what;
    std::function<void(std::vector<ui::DrawItem>&)> change;
  };
  // The steps build on each other, as they change one running list. After the second move the
  // sprite is 7 + 14 = 21 units from its start. The new line goes in just behind the old one, so
  // `line` still points at the old one when it is erased. A step with an empty function draws the
  // list again as it stands.
  const std::vector<Step> steps = {
      {"unchanged", [](auto&) {}},
      {"a sprite moved", [&](auto& items) { items[sprite].center.x += 7; }},
      {"moved again and tinted",
       [&](auto& items) {
         items[sprite].center.x += 14;
         items[sprite].color = {1, 0, 1, 1};
       }},
      {"a label's text", [&](auto& items) { items[label].text += " and more"; }},
      {"a line put in",
       [&](auto& items) {
         ui::DrawItem extra = items[line];
         extra.lineStart.y += 90;
         extra.lineEnd.y += 90;
         extra.color = {0, 1, 0, 0.5f};
         items.insert(items.begin() + static_cast<std::ptrdiff_t>(line) + 1, extra);
       }},
      {"a line taken out",
       [&](auto& items) { items.erase(items.begin() + static_cast<std::ptrdiff_t>(line)); }},
      {"back to the start", [](auto&) {}},
  };
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  for (const SDL_Point size : {SDL_Point{450, 800}, SDL_Point{800, 600}}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    DesktopWindow window, whole;
    std::string why;
    ASSERT_TRUE(window.Open("kept", size.x, size.y, why)) << why;
    ASSERT_TRUE(whole.Open("whole", size.x, size.y, why)) << why;
    // The reference window has its kept frame turned off, so it does not rely on pixels left from
    // the frame before.
    whole.keptFrame().Disable();
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(window.renderer(), &info), 0);
    const bool software = info.flags & SDL_RENDERER_SOFTWARE;
    const SDL_Rect canvas = window.View().PixelRect();
    auto draw = [&](DesktopWindow& on, const std::vector<ui::DrawItem>& items) {
      on.Render(items);
      auto picture = std::make_unique<Picture>(on.ReadPixels(canvas));
      on.Present();
      return picture;
    };
    // Both frames show the unchanged list, so the first step already starts from a kept frame.
    for (int i = 0; i < 2; ++i) draw(window, before);  // the frames that find out
    std::vector<ui::DrawItem> items = before;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change(items);
      const auto drawn = draw(window, items);
      ASSERT_TRUE(window.keptFrame().Kept());
      // Adds up the areas of the redrawn rectangles. Where the canvas fills a 450 by 800 window
      // the sum must stay under 90000 pixels, a quarter of it; this shows that the matching
      // picture was not simply drawn in full.
      long long redrawn = 0;
      for (const SDL_Rect& r : window.keptFrame().Redrawn()) redrawn += 1LL * r.w * r.h;
      // SDL's own renderer takes every sprite a rectangle touches in whole, the backdrop too.
      if (!software) {
        EXPECT_LT(redrawn, 1LL * canvas.w * canvas.h / 4);
      }
      EXPECT_EQ(DifferingPixels(*drawn, *draw(whole, items)), 0);
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A window the player resizes draws the canvas at its new size: the same pixels as a window
// opened at that size, whichever renderer it draws with.
TEST_F(WindowTest, AResizedWindowDrawsWhatAWindowOfThatSizeDraws) {
  const std::vector<ui::DrawItem> items = FirstDrawList();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    DesktopWindow resized, opened;
    std::string why;
    ASSERT_TRUE(resized.Open("resized", 450, 800, why)) << why;
    // Lets the window build up what it keeps between frames at the old size, so that anything
    // stale left after the resize would show.
    for (int i = 0; i < 3; ++i) {
      resized.Render(items);
      resized.Present();
    }
    SDL_SetWindowSize(resized.window(), 600, 700);
    int w = 0, h = 0;
    // The window system may apply the new size later, so the loop pumps events and asks again, for
    // about a second at most (200 waits of 5 ms).
    for (int tries = 0; tries < 200 && !(w == 600 && h == 700); ++tries) {
      SDL_PumpEvents();
      SDL_Delay(5);
      SDL_GetRendererOutputSize(resized.renderer(), &w, &h);
    }
    ASSERT_EQ(w, 600);
    ASSERT_EQ(h, 700);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    resized.ForgetShownFrame();  // as the loop does on the size change
    ASSERT_TRUE(opened.Open("opened", 600, 700, why)) << why;
    const SDL_Rect canvas = opened.View().PixelRect(), now = resized.View().PixelRect();
    // Both pictures are read from the same rectangle, so the two windows must place the canvas
    // alike before their pixels can be compared.
    ASSERT_TRUE(SDL_RectEquals(&canvas, &now));
    resized.Render(items);
    opened.Render(items);
    Picture after(resized.ReadPixels(canvas)), fresh(opened.ReadPixels(canvas));
    EXPECT_EQ(DifferingPixels(after, fresh), 0);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(WindowTest, DrawsAnOpenAlertOverEverythingWithRoundedCorners) {
  const DesktopOptions options = Shot("alert", 540, 960);
  ShowAlert("Leave the match?", "Your opponent wins if you leave now.", {"Yes", "No"}, {});
  const ui::AlertLayout layout = ui::UiSystem::Shared().LayoutTopAlert();
  ASSERT_EQ(Run(options), 0);
  // The alert's own rectangles, as the UI lists them: the dim, the panel, two buttons.
  std::vector<ui::DrawItem> rects;
  for (const ui::DrawItem& item : ui::UiSystem::Shared().CollectDrawList())
    if (item.kind == ui::DrawItem::Kind::Rect) rects.push_back(item);
  // The indices 0 to 3 used below depend on this count and on the order dim, panel, first button,
  // second button. It also shows that the scene itself adds no items of this kind.
  ASSERT_EQ(rects.size(), 4u);
  Picture shot(options.screenshotPath);
  ASSERT_TRUE(shot.ok());
  auto over = [](const ui::DrawItem& top, Color under) { return Over(top.color, under); };
  const Rgb dimBackground = over(rects[0], kBackground);
  EXPECT_TRUE(Near(shot.AtCanvas({0, 560}), dimBackground)) << "the dim covers the scene";
  EXPECT_TRUE(Near(shot.AtCanvas(kSwatchAt), over(rects[0], kSwatch))) << "sprites too";
  const Vector2 panelTop{0, layout.panelCenter.y + layout.panelSize.y / 2 - 10};
  // Expect ignores alpha, so this comparison works because the panel is opaque. The dim is
  // translucent and needs Over instead.
  EXPECT_TRUE(Near(shot.AtCanvas(panelTop), Expect(rects[1].color)));
  for (size_t i = 0; i < 2; ++i) {
    const Vector2 button = layout.buttonCenters[i];
    EXPECT_TRUE(Near(shot.AtCanvas({button.x - layout.buttonSize.x / 2 + 30, button.y}),
                     Expect(rects[2 + i].color)));
  }
  // The panel's corner is cut round: its very corner shows the dim, a step inside the panel.
  const Vector2 corner{layout.panelCenter.x - layout.panelSize.x / 2 + 2,
                       layout.panelCenter.y + layout.panelSize.y / 2 - 2};
  // Two units in from both sides is still outside a rounded corner. With a radius of 20, for
  // instance, that point would be about 25 from the arc's centre. Thirty units in from here is
  // well within the panel.
  EXPECT_TRUE(Near(shot.AtCanvas(corner), dimBackground));
  EXPECT_TRUE(Near(shot.AtCanvas({corner.x + 30, corner.y - 30}), Expect(rects[1].color)));
  // The title and message are drawn in the panel's text colour (dark on light).
  int dark = shot.Count(layout.panelCenter, layout.panelSize,
                        [](Rgb p) { return p.r < 80 && p.g < 80 && p.b < 80; });
  EXPECT_GT(dark, 500);
}

// Input pushed into SDL's queue as the system would deliver it, at window positions of a
// landscape window, so that the letterbox placement is part of what is checked.
TEST_F(WindowTest, MouseTouchKeysTextAndMinimisingReachTheGame) {
  struct Seen {
    int mouseTaps = 0, touchTaps = 0, copiedTaps = 0, backKeys = 0, submits = 0;
    bool textInputWhileFocused = false;
    std::vector<bool> pauses;
    std::string typed;
  } seen;

  class PauseListener : public Component {
   public:
    std::vector<bool>* into = nullptr;
    void OnApplicationPause(bool paused) override { into->push_back(paused); }
  };

  // Must use the size of the window opened below; otherwise the canvas points would turn into the
  // wrong pixels and the taps would miss.
  const CanvasView view = CanvasView::Fit(800, 600);
  auto button = [](const char* name, Vector2 at, int& counter) {
    GameObject* o = CreateObject(name);
    o->transform.localPosition = {at.x, at.y, 0};
    o->AddComponent<BoxCollider>()->size = {120, 120};
    // The counter is held by reference. The run happens inside this test, so the counters in
    // `seen` outlive the clicks.
    o->AddComponent<UIButton>()->onClick.emplace_back(nullptr,
                                                      [&counter](GameObject*) { ++counter; });
  };
  auto mouse = [&](Uint32 type, Vector2 at, Uint32 which = 0) {
    const SDL_FPoint p = view.ToPixels(at);
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(p.x);
    e.button.y = static_cast<int>(p.y);
    // SDL copies the event into its queue, so a local is enough.
    SDL_PushEvent(&e);
  };
  auto finger = [&](Uint32 type, Vector2 at) {
    const SDL_FPoint p = view.ToPixels(at);
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = 11;
    // SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse's
    // pixels, hence the division by the window's size.
    e.tfinger.x = p.x / 800;
    e.tfinger.y = p.y / 600;
    SDL_PushEvent(&e);
  };
  auto key = [](SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  };
  auto text = [](const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  };
  auto window = [](SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  };

  const Vector2 mouseAt{200, -100}, touchAt{-200, -100}, copyAt{0, 500}, fieldAt{0, -700};
  // The last input is pushed in frame 7; running to frame 12 leaves frames for it to reach the
  // game.
  const DesktopOptions options = Shot("input", 800, 600, 12);
  UIInput* field = nullptr;
  const int status = Run(options, [&] {
    button("MouseTarget", mouseAt, seen.mouseTaps);
    button("TouchTarget", touchAt, seen.touchTaps);
    button("CopyTarget", copyAt, seen.copiedTaps);
    GameObject* box = CreateObject("Field");
    box->transform.localPosition = {fieldAt.x, fieldAt.y, 0};
    box->AddComponent<BoxCollider>()->size = {300, 80};
    field = box->AddComponent<UIInput>();
    field->onSubmit.emplace_back(nullptr, [&] { ++seen.submits; });
    CreateObject("Listener")->AddComponent<PauseListener>()->into = &seen.pauses;
    auto* probe = CreateObject("Probe")->AddComponent<FrameProbe>();
    probe->step = [&](int frame) {
      // Adds at most one a frame, so the two back keys are pushed in different frames, 1 and 3.
      // Pushed together they could count as one.
      if (Input::GetBackKeyDown()) ++seen.backKeys;
      switch (frame) {
        case 1:
          mouse(SDL_MOUSEBUTTONDOWN, mouseAt);
          mouse(SDL_MOUSEBUTTONUP, mouseAt);
          finger(SDL_FINGERDOWN, touchAt);
          finger(SDL_FINGERUP, touchAt);
          // The mouse copy SDL makes of a touch must not tap a second time.
          mouse(SDL_MOUSEBUTTONDOWN, copyAt, SDL_TOUCH_MOUSEID);
          mouse(SDL_MOUSEBUTTONUP, copyAt, SDL_TOUCH_MOUSEID);
          key(SDL_SCANCODE_ESCAPE);
          break;
        case 3:
          key(SDL_SCANCODE_AC_BACK);
          // The tap gives the field the focus. Two frames later it must have switched SDL's text
          // input on, and the typed text must reach it.
          mouse(SDL_MOUSEBUTTONDOWN, fieldAt);
          mouse(SDL_MOUSEBUTTONUP, fieldAt);
          break;
        case 5:
          seen.textInputWhileFocused = SDL_IsTextInputActive();
          // This is "h" and an accented e, which takes two bytes in UTF-8. Backspace has to remove
          // the whole character: "h" is left, and "y!" makes it "hy!". Removing one byte would
          // leave a broken sequence behind.
          text("h\xC3\xA9");
          key(SDL_SCANCODE_BACKSPACE);
          text("y!");
          key(SDL_SCANCODE_RETURN);
          break;
        case 7:
          window(SDL_WINDOWEVENT_MINIMIZED);
          window(SDL_WINDOWEVENT_RESTORED);
          break;
      }
    };
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(seen.mouseTaps, 1);
  EXPECT_EQ(seen.touchTaps, 1);
  EXPECT_EQ(seen.copiedTaps, 0);
  EXPECT_EQ(seen.backKeys, 2) << "Escape and the Android back key";
  EXPECT_TRUE(seen.textInputWhileFocused);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->value, "hy!");
  EXPECT_EQ(seen.submits, 1);
  // Exactly one pause and one resume: a window event that caused a further pause call would make
  // the list longer.
  EXPECT_EQ(seen.pauses, (std::vector<bool>{true, false}));
}

TEST_F(WindowTest, QuittingAndClosingEndTheRunAfterTheirFrame) {
  for (const bool close : {false, true}) {
    FrameProbe* probe = nullptr;
    DesktopOptions options;
    const int status = Run(options, [&] {
      probe = CreateObject("Probe")->AddComponent<FrameProbe>();
      probe->step = [close](int frame) {
        if (frame != 3) return;
        if (close) {
          SDL_Event e{};
          e.type = SDL_QUIT;
          SDL_PushEvent(&e);
        } else {
          CurrentDevice().Quit();
        }
      };
    });
    EXPECT_EQ(status, 0) << (close ? "close" : "quit");
    ASSERT_NE(probe, nullptr);
    // The frame that asks for the end is finished, and no fourth one follows, whether the request
    // came from the game or from the window system.
    EXPECT_EQ(probe->frames, 3) << (close ? "close" : "quit");
  }
}

TEST_F(WindowTest, TheRunInstallsItsDeviceAndMixerAndTheScreenStaysAwakeOnlyWhenAsked) {
  std::vector<bool> saverEnabled;
  bool mixerWithClips = false;
  Run({}, [&] {
    auto* probe = CreateObject("Probe")->AddComponent<FrameProbe>();
    probe->step = [&](int frame) {
      // Sampled before the calls below, so each frame sees what the one before it set: on in frame
      // 1, off in frame 2 after the request to stay awake, on again in frame 3.
      saverEnabled.push_back(SDL_IsScreenSaverEnabled());
      if (frame == 1) CurrentDevice().SetKeepScreenAwake(true);
      if (frame == 2) CurrentDevice().SetKeepScreenAwake(false);
      if (frame == 3) CurrentDevice().Quit();
      EXPECT_TRUE(CurrentDevice().IsNetworkReachable());
      // The cast tells whether the installed audio is the SDL mixer; it gives null for another
      // implementation, as is expected after the run.
      const auto* mixer = dynamic_cast<const SdlAudio*>(&Audio());
      mixerWithClips = mixer && mixer->IsOpen() && mixer->HasClip("BOTTON_TAP_SOUND");
      Audio().PlayOneShot("BOTTON_TAP_SOUND", 1);
    };
  });
  EXPECT_EQ(saverEnabled, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(mixerWithClips);
  EXPECT_EQ(dynamic_cast<const SdlAudio*>(&Audio()), nullptr) << "uninstalled after the run";
}

// Times of the frames a probe saw, in seconds since the first.
struct FrameTimes {
  std::chrono::steady_clock::time_point start;
  std::vector<double> at;
  void Mark() {
    const auto now = std::chrono::steady_clock::now();
    // The first mark sets the origin, so at[0] is 0 and the time spent opening the window does not
    // count.
    if (at.empty()) start = now;
    at.push_back(std::chrono::duration<double>(now - start).count());
  }
  int Between(double from, double to) const {
    return static_cast<int>(
        std::count_if(at.begin(), at.end(), [&](double t) { return t > from && t < to; }));
  }
};

class Finisher : public Component {
 public:
  FrameTimes* times = nullptr;
  double finishedAt = -1;
  void Start() override {
    Invoke("Finish", 1.2f, [this] {
      // Takes the newest frame's mark instead of reading the clock, so the test sees when the
      // frame ran that served the timer.
      finishedAt = times->at.back();
      CurrentDevice().Quit();
    });
  }
};

TEST_F(WindowTest, SleepsWhenNothingMovesAndWakesForTheNextTimer) {
  FrameTimes times;
  Finisher* finisher = nullptr;
  ASSERT_EQ(Run({},
                [&] {
                  CreateObject("Probe")->AddComponent<FrameProbe>()->step = [&](int) {
                    times.Mark();
                  };
                  finisher = CreateObject("Finisher")->AddComponent<Finisher>();
                  finisher->times = &times;
                }),
            0);
  // Frames come for a moment after start, then none until the timer is due.
  EXPECT_EQ(times.Between(0.45, 1.15), 0) << times.at.size() << " frames in all";
  EXPECT_LT(times.at.size(), 40u);
  // Allows 10 ms below the timer's 1.2 s, as the marks and the timer do not start counting at the
  // same instant.
  EXPECT_GE(finisher->finishedAt, 1.19);
  EXPECT_LT(finisher->finishedAt, 1.6);
}

// Frames asked for that change nothing on screen (a poll, a timer that moves nothing) are run but
// not drawn; only frames that look different are drawn and shown.
TEST_F(WindowTest, PresentsOnlyTheFramesThatShowSomethingNew) {
  FrameCounts counts;
  DesktopOptions options;
  options.counts = &counts;
  struct Phase {
    int64_t frames = 0, presents = 0;
  };
  Phase still, moving;
  ASSERT_EQ(Run(options,
                [&] {
                  // Can be found here because `extend` runs after the standard objects have been
                  // created.
                  GameObject* swatch = Find("Swatch");
                  auto* probe = CreateObject("Probe")->AddComponent<FrameProbe>();
                  probe->step = [&, swatch](int frame) {
                    // Keeps the loop running even while nothing moves. Without it the loop could
                    // go to sleep, and the count of frames that were run but not shown would prove
                    // nothing.
                    RequestFrame();
                    // A component added now first runs in the next frame.
                    if (frame == 30) TweenPosition::Begin(swatch, 2, {0, 0, 0});
                    // Read during frame 31, when the counts cover frames 1 to 30 and the move has
                    // not been shown yet. The second reading, in frame 43, covers the 12 frames
                    // from 31 to 42.
                    if (frame == 31) still = {counts.frames, counts.presents};
                    if (frame == 43)
                      moving = {counts.frames - still.frames, counts.presents - still.presents};
                    if (frame == 50) CurrentDevice().Quit();
                  };
                }),
            0);
  EXPECT_EQ(still.frames, 30) << "counted up to the frame before";
  EXPECT_EQ(still.presents, 1) << "the first frame only";
  EXPECT_EQ(moving.presents, moving.frames) << "every frame of the move is shown";
}

class WakeWatcher : public FrameService {
 public:
  // Atomic because the waking thread sets it while the main loop reads it. The other fields are
  // not touched by that thread.
  std::atomic<bool> woken{false};
  double seenAt = -1;
  FrameTimes* times = nullptr;
  void Service() override {
    // The test on seenAt makes this act once, so later calls cannot overwrite the time of the
    // first wake.
    if (woken && seenAt < 0) {
      seenAt = times->at.empty() ? 0 : times->at.back();
      CurrentDevice().Quit();
    }
  }
};

TEST_F(WindowTest, AnotherThreadWakesTheSleepingLoop) {
  FrameTimes times;
  WakeWatcher watcher;
  watcher.times = &times;
  // The loop keeps a pointer to this local, so the service has to be removed again before the test
  // returns.
  AddFrameService(&watcher);
  std::thread waker;
  const int status = Run({}, [&] {
    auto* probe = CreateObject("Probe")->AddComponent<FrameProbe>();
    probe->step = [&](int frame) {
      times.Mark();
      if (frame == 1)
        waker = std::thread([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(900));
          // Set before the wake. The other way round, the loop could wake, find the flag still
          // false and go back to sleep.
          watcher.woken = true;
          WakeMainLoop();
        });
      if (times.at.back() > 5) CurrentDevice().Quit();  // never woken: give up
    };
  });
  // Joined before the service is removed, as the thread holds references to the test's locals.
  waker.join();
  RemoveFrameService(&watcher);
  EXPECT_EQ(status, 0);
  // The thread waits 900 ms from the first frame, so frames before 0.85 s would mean that the loop
  // was not asleep when it was woken.
  EXPECT_EQ(times.Between(0.45, 0.85), 0);
  EXPECT_GE(watcher.seenAt, 0) << "the wake never ran a frame";
  EXPECT_LT(watcher.seenAt, 1.4);
}

// Run with FONTCONFIG_FILE naming a set-up without fonts.
TEST(WithoutFonts, SaysSoOnceAndDrawsEverythingButLabels) {
  const char* config = std::getenv("FONTCONFIG_FILE");
  if (!config || std::string_view(config).find("no-fonts.conf") == std::string_view::npos)
    GTEST_SKIP() << "needs FONTCONFIG_FILE=fixtures/no-fonts.conf";
  std::string why;
  ASSERT_TRUE(DisplayAvailable(why)) << why;
  std::vector<std::string> lines;
  // The sink writes into a local vector, so it is taken out again after the run, before that
  // vector goes away.
  engine::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
  engine::Engine engine;
  UseWindowFixtures();
  RegisterWindowTestScene();
  ASSERT_TRUE(engine.StartScene(kWindowTestScene));
  DesktopOptions options;
  options.windowWidth = 540;
  options.windowHeight = 960;
  options.screenshotPath = ShotPath("no-fonts");
  // Two frames, so that a message written for each draw would appear twice and fail the count
  // below.
  options.screenshotAfterFrames = 2;
  options.soundsFolder = kSounds;
  EXPECT_EQ(RunDesktop(engine, options), 0);
  engine::SetLogSink({});
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "no font found through fontconfig; install fonts-dejavu-core; labels are "
                       "not drawn"),
            1);
  Picture shot(options.screenshotPath);
  ASSERT_TRUE(shot.ok());
  // The swatch shows that drawing went on without a font; an empty picture would also pass the
  // check for missing text.
  EXPECT_TRUE(Near(shot.AtCanvas(kSwatchAt), Expect(kSwatch)));
  EXPECT_EQ(shot.Count({0, 0}, {kCanvasWidth, kCanvasHeight}, IsTitleColor), 0);
}

}  // namespace
}  // namespace tarn::sdl

// The game's own screens in the window. Where the back buffer keeps its pixels, a frame redraws
// only where its draw list changed; over seconds of matches (pieces sliding and pulsing, timer
// rings filling, counters and labels changing), those that copy what lies under the change from
// the static layer among them, every such frame must be the frame drawn whole.
#include <SDL.h>

#include <memory>
#include <sstream>
#include <string>

#include "differing_pixels.h"
#include "runtime/headless/script_driver.h"
#include "runtime/sdl/desktop.h"
#include "runtime/sdl/desktop_window.h"
#include "runtime/ui/shown_frame.h"
#include "scenes/computer_match.h"
#include "shell_screens/screen_fixture.h"

namespace tarn::testing {
namespace {

class GameFramesTest : public ScreenTest {};

TEST_F(GameFramesTest, FramesRedrawnWhereTheyChangedAreTheFramesDrawnWhole) {
  struct Case {
    const char* what;
    const char* scene;
    const char* script;
    bool computers;
    bool layer;  // an animation that lasts: its frames copy what lies under it from the layer
  };
  const Case cases[] = {
      {"match, the near side to move", "LudoInGame",
       "frames 2\ntap m_ModeScreen/m_GameMode0\ntap m_PlayButton\n", false, true},
      {"computer against computer", "LudoInGame", "frames 2\n", true, false},
  };
  std::string why;
  ASSERT_TRUE(sdl::DisplayAvailable(why)) << why;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocalStorage::Instance().DeleteAll();
    if (c.computers) scenes::PrepareComputerMatchFlags();
    ASSERT_TRUE(engine.StartScene(c.scene));
    std::ostringstream out, err;
    headless::ScriptDriver driver({engine, audio, device, false, out, err});
    ASSERT_EQ(driver.Run(c.script, c.what), 0) << err.str();
    if (c.computers) {
      ASSERT_NE(scenes::StartComputerMatch({false, true, 0}), nullptr);
    }

    sdl::DesktopWindow kept, whole;
    ASSERT_TRUE(kept.Open("kept", 450, 800, why)) << why;
    ASSERT_TRUE(whole.Open("whole", 450, 800, why)) << why;
    whole.keptFrame().Disable();
    const SDL_Rect canvas = kept.View().PixelRect();
    auto draw = [&](sdl::DesktopWindow& window, const std::vector<ui::DrawItem>& items) {
      window.Render(items);
      SDL_Surface* pixels = window.ReadPixels(canvas);
      window.Present();
      return std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>(pixels, SDL_FreeSurface);
    };
    ui::ShownFrame shown;
    int compared = 0, partial = 0, layered = 0;
    for (int frame = 0; frame < 300; ++frame) {
      engine.Frame(kFrame);
      std::vector<ui::DrawItem> items = ui::UiSystem::Shared().CollectDrawList();
      if (!shown.Differs(items)) continue;
      const auto redrawn = draw(kept, items);
      const int differing = test::DifferingPixels(redrawn.get(), draw(whole, items).get());
      ASSERT_EQ(differing, 0) << "frame " << frame;
      ++compared;
      partial += kept.keptFrame().Kept() && kept.keptFrame().Redrawn().size() > 0 &&
                 !SDL_RectEquals(&kept.keptFrame().Redrawn().front(), &canvas);
      layered += kept.staticLayer().KeptItems() > 0;
      shown.Remember(std::move(items));
    }
    EXPECT_TRUE(kept.keptFrame().Kept());
    // On SDL's own renderer a rectangle that touches a sprite takes it in whole, the board too:
    // there only the frames over the layer redraw less than the whole canvas.
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(kept.renderer(), &info), 0);
    if (c.layer || !(info.flags & SDL_RENDERER_SOFTWARE)) {
      EXPECT_GT(partial, compared / 2) << compared << " frames";
    }
    if (c.layer) {
      EXPECT_GT(layered, compared / 2) << compared << " frames";
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace tarn::testing

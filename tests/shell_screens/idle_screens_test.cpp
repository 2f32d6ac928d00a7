// Screens where nothing moves cost a sleeping window nothing: over ten seconds of the virtual
// clock their draw list never changes (so the window presents no frame), and they ask for
// hardly any frames at all (a tween to the colour a button already has is no animation).
#include <sstream>

#include "runtime/headless/script_driver.h"
#include "runtime/ui/shown_frame.h"
#include "screen_fixture.h"

namespace tarn::testing {
namespace {

class IdleScreensTest : public ScreenTest {};

TEST_F(IdleScreensTest, StillScreensPresentNothingAndAskForNoFrames) {
  struct Case {
    const char* what;
    const char* scene;
    const char* script;
  };
  const Case cases[] = {
      {"main menu", "MainMenu",
       "frames 2\ntap m_PrivacyOkButton\nframes 2\ntap avatarNickNameScript/UserIcon_06/m_Bg\n"
       "type m_PlayerInput \"Ravi\"\ntap avatarNickNameScript/m_CloseButton\nwait 2.5\n"},
      {"match set-up", "LudoInGame", "frames 2\n"},
      {"match paused", "LudoInGame",
       "frames 2\ntap m_ModeScreen/m_GameMode0\ntap m_PlayButton\nwait 2\ntap m_PauseButton\n"
       "frames 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocalStorage::Instance().DeleteAll();
    ASSERT_TRUE(engine.StartScene(c.scene));
    std::ostringstream out, err;
    headless::ScriptDriver driver({engine, audio, device, false, out, err});
    ASSERT_EQ(driver.Run(c.script, c.what), 0) << err.str();
    ui::ShownFrame shown;
    shown.Remember(ui::UiSystem::Shared().CollectDrawList());
    int presents = 0, askedAtOnce = 0;
    for (int frame = 0; frame < 600; ++frame) {
      engine.Frame(kFrame);
      std::vector<ui::DrawItem> items = ui::UiSystem::Shared().CollectDrawList();
      if (shown.Differs(items)) ++presents;
      shown.Remember(std::move(items));
      if (engine.NeedsFrameSoon()) ++askedAtOnce;
    }
    EXPECT_EQ(presents, 0);
    EXPECT_LE(askedAtOnce, 10) << "of 600 frames";
  }
}

}  // namespace
}  // namespace tarn::testing

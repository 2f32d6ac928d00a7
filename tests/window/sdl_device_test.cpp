// Links handed to the system: web links only, with what a URL may not hold encoded.
#include "runtime/sdl/sdl_device.h"

#include <gtest/gtest.h>

namespace tarn::sdl {
namespace {

// A refused link comes back as an empty string, so one comparison covers both refusal and
// encoding.
TEST(SdlDevice, OpensOnlyWebLinksWithUnsafeCharactersEncoded) {
  struct Case {
    const char* url;
    const char* handed;
  };
  // Escapes already present, such as %21, are not encoded twice, and the scheme is matched in
  // either case. Text is encoded byte by byte, so an accented letter becomes %C3%A9. A leading
  // space means the link does not start with a web scheme, so it is refused.
  const Case cases[] = {
      {"https://example.org/send?text=Hey%21+I+am", "https://example.org/send?text=Hey%21+I+am"},
      {"HTTP://Example.org/", "HTTP://Example.org/"},
      {"https://x.org/?t=I am \"Bob\" <b>", "https://x.org/?t=I%20am%20%22Bob%22%20%3Cb%3E"},
      {"https://x.org/?t=caf\xC3\xA9\n|x", "https://x.org/?t=caf%C3%A9%0A%7Cx"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"market://details?id=tarn", ""},
      {" https://x.org", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SdlDevice::SafeWebLink(c.url), c.handed) << c.url;
}

TEST(SdlDevice, ReportsTheReachabilitySettingAndAQuitRequest) {
  SdlDevice online(true), offline(false);
  EXPECT_TRUE(online.IsNetworkReachable());
  EXPECT_FALSE(offline.IsNetworkReachable());
  EXPECT_FALSE(online.QuitRequested());
  // Quit just raises a flag to be read later; the process goes on.
  online.Quit();
  EXPECT_TRUE(online.QuitRequested());
}

}  // namespace
}  // namespace tarn::sdl

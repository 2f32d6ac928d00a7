// The device around the game on a desktop: the reachability setting, links opened in the user's
// browser, the screen saver, and quitting at the end of the frame.
#pragma once

#include <string>
#include <string_view>

#include "platform/device.h"

namespace tarn::sdl {

class SdlDevice final : public Device {
 public:
  explicit SdlDevice(bool networkReachable) : reachable_(networkReachable) {}

  bool IsNetworkReachable() const override { return reachable_; }
  // Only web links are opened, with the characters a URL may not hold percent-encoded, so that a
  // player-chosen text inside a link can never become a local file or another program's scheme.
  void OpenURL(std::string_view url) override;
  void SetKeepScreenAwake(bool awake) override;
  void Quit() override { quitRequested_ = true; }

  bool QuitRequested() const { return quitRequested_; }
  bool KeepsScreenAwake() const { return keepAwake_; }

  // The link as handed to the system, or "" when it is not a web link.
  static std::string SafeWebLink(std::string_view url);

 private:
  bool reachable_;
  bool keepAwake_ = false;
  bool quitRequested_ = false;
};

}  // namespace tarn::sdl

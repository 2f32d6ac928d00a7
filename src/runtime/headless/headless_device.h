// The device of a headless run: reachability as the script sets it, links recorded, quit noted.
#pragma once

#include <string>
#include <vector>

#include "platform/device.h"

namespace tarn::headless {

class HeadlessDevice final : public Device {
 public:
  explicit HeadlessDevice(bool networkReachable) : reachable_(networkReachable) {}

  bool IsNetworkReachable() const override { return reachable_; }
  void OpenURL(std::string_view url) override { urls_.emplace_back(url); }
  void SetKeepScreenAwake(bool awake) override { keepAwake_ = awake; }
  void Quit() override { quit_ = true; }

  void SetNetworkReachable(bool reachable) { reachable_ = reachable; }
  const std::vector<std::string>& OpenedUrls() const { return urls_; }
  bool KeepsScreenAwake() const { return keepAwake_; }
  bool QuitRequested() const { return quit_; }

 private:
  bool reachable_;
  bool keepAwake_ = false;
  bool quit_ = false;
  std::vector<std::string> urls_;
};

}  // namespace tarn::headless

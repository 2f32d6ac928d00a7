// The device around the game: reachability, links, screen, quitting.
#pragma once

#include <string>
#include <string_view>

namespace tarn {

class Device {
 public:
  virtual ~Device() = default;
  virtual bool IsNetworkReachable() const = 0;
  virtual void OpenURL(std::string_view url) = 0;
  virtual void SetKeepScreenAwake(bool awake) = 0;
  // Ends the process after the current frame.
  virtual void Quit() = 0;
};

Device& CurrentDevice();
void InstallDevice(Device* device);

}  // namespace tarn

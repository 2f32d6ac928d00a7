// A player's device as it is after its first visits of the menu and the lobby: name, player id
// and friends stored in its own data folder.
#pragma once

#include <string>
#include <vector>

namespace tarn::testing {

struct Device {
  std::string dataDir;
  std::string name, id;
  std::vector<std::string> friends;
};

// Makes the folder afresh and stores the profile there.
void SeedDevice(const Device& device);

}  // namespace tarn::testing

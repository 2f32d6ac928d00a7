// The match's way to the multiplayer service. The online module installs it; offline nothing is
// installed and no side holds a view, so every online branch of the match is skipped.
#pragma once

#include <string_view>

#include "platform/json.h"
#include "platform/multiplayer.h"

namespace tarn {

class MatchNet {
 public:
  virtual ~MatchNet() = default;
  // The view belongs to this device.
  virtual bool IsMine(const NetView& view) const = 0;
  // A remote call by name on the view's copies on the other devices.
  virtual void SendToOthers(const NetView& view, std::string_view method, Json args) = 0;
  virtual void SetBackgroundTimeout(float seconds) = 0;
  virtual bool InRoom() const = 0;
  // Leaves the room as an inactive player.
  virtual void LeaveRoom() = 0;

  static MatchNet* Installed();
  static void Install(MatchNet* net);
};

// Leaves the multiplayer room when the client is in one (pause and results screens).
void LeaveRoomIfInRoom();

}  // namespace tarn

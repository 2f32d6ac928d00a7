// The match of one of the game's rooms as the server keeps it, so that a device can relay only
// what the rules allow: the host's start message fixes the layout and the first mover, and each
// relayed move advances the position. The position is held as the host's device sees it: the
// host's side is the near one, and the guest's names and directions are turned half a turn.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/position.h"
#include "runtime/net/protocol/codec.h"

namespace tarn::server {

class Referee {
 public:
  using Json = net::protocol::Json;

  // A member of the room as the start finds it.
  struct Player {
    int actor = 0;
    std::string id;  // the "id" property: the start names the first mover by it
  };

  // Whether the method is the start message, the one call the referee reads without judging.
  static bool IsStart(std::string_view method);

  // Reads the host's start; the first one that names a layout and a player of the room begins
  // the match, as it does on the devices. players: the room's members, in join order.
  void Start(const Json& args, int sender, int viewOwner, int host,
             const std::vector<Player>& players);

  // A player has left the room: the other one has won, and its device may say so.
  void Left(int actor);

  // Why a call must not be relayed, or nothing; a relayed move is played here. viewOwner: the
  // actor that owns the view the call addresses.
  std::optional<std::string_view> Check(std::string_view method, const Json& args, int sender,
                                        int viewOwner);

 private:
  std::optional<rules::Side> SideOf(int actor) const;
  std::optional<std::string_view> Move(const Json& args, rules::Side mover);

  bool started_ = false;
  bool abandoned_ = false;  // a player left during the match
  int host_ = 0;            // the near side
  int guest_ = 0;           // the far side
  rules::Position position_;
  // The side whose turn it is has made its move; its turn end comes next. Until then position_
  // already has the other side to move.
  bool moved_ = false;
};

}  // namespace tarn::server

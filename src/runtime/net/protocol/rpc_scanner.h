// The relayed call is most of what a server reads, and a JSON parse was most of its cost. The
// scanner reads the calls the game's clients send (plain ASCII strings, whole numbers, true,
// false and null) straight into an Rpc, and gives up on anything else, which the full decoder
// then reads. What it accepts, the full decoder accepts with the same result.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/net/protocol/game_messages.h"

namespace tarn::net::protocol {

// An "rpc" request whose every field is in range, or nothing.
std::optional<Rpc> ScanRpc(std::string_view frame);

}  // namespace tarn::net::protocol

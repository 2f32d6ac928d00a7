// The runtime's side of the online services: where the server is, and hooking the clients into
// the engine's frame.
#pragma once

#include <string>

namespace tarn::net {

// The server for clients made from now on: "ws://host:port". Default: $TARN_SERVER, else
// ws://127.0.0.1:7350.
void SetServerUrl(std::string url);
const std::string& ServerUrl();

// Registers the process's multiplayer client as a frame service of the current engine (done on
// its first use too); call again after replacing the engine.
void AttachToEngine();

}  // namespace tarn::net

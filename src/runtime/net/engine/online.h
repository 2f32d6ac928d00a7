// The runtime's side of the online services: where the server is, and hooking the clients into
// the engine's frame.
#pragma once

#include <functional>
#include <string>

namespace tarn::net {

// The server for clients made from now on: "ws://host:port". Default: $TARN_SERVER, else the
// default server's address, else ws://127.0.0.1:7350. The process's multiplayer client asks at
// every connect, a chat client when it is made (on its first connect).
void SetServerUrl(std::string url);
const std::string& ServerUrl();
// With no server set, the first ServerUrl() asks start for one (once), so that a server can be
// found or started only when the game first goes online.
void SetDefaultServer(std::function<std::string()> start);

// Registers the process's multiplayer client as a frame service of the current engine (done on
// its first use too); call again after replacing the engine.
void AttachToEngine();
// Stops the process's multiplayer client for good (connection dropped, I/O thread joined) so
// that nothing wakes the engine any more; call before the engine dies. Chat clients stop when
// their owners are destroyed with the scene.
void StopNetwork();

}  // namespace tarn::net

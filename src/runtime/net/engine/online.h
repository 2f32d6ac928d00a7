// The runtime's side of the online services: where the server is, and hooking the clients into
// the engine's frame.
#pragma once

#include <functional>
#include <string>

namespace tarn::net {

// The server to connect to: "ws://host:port". Default: $TARN_SERVER, else the default server's
// address, else ws://127.0.0.1:7350. The process's multiplayer and chat clients ask at every
// connect.
void SetServerUrl(std::string url);
std::string ServerUrl();
// With no server set, every ServerUrl() asks start for one, so that a server is found or started
// only when the game goes online, and found or started again once it has gone.
void SetDefaultServer(std::function<std::string()> start);

// Registers the process's multiplayer client as a frame service of the current engine (done on
// its first use too); call again after replacing the engine.
void AttachToEngine();
// Stops the process's multiplayer client for good (connection dropped, I/O thread joined) so
// that nothing wakes the engine any more; call before the engine dies. Chat clients stop when
// their owners are destroyed with the scene.
void StopNetwork();

}  // namespace tarn::net

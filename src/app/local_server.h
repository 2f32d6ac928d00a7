// With no server configured, tarn plays online through a tarn-server on this machine's loopback
// port 7350 ($TARN_LOCAL_SERVER_PORT, for tests): one that already answers there (another window
// of the game, or one started by hand), or else one started inside this process, so that two
// windows of one machine can play.
#pragma once

#include <string>

namespace tarn::app {

inline constexpr int kLocalServerPort = 7350;

// The address to use, asked at every connect; starts the server in this process when none
// answers (again, once the window that served has closed). Its claims file goes into
// dataDir/server.
std::string LocalServer(const std::string& dataDir);
// Stops the server this process started, if any (its clients are told).
void StopLocalServer();

}  // namespace tarn::app

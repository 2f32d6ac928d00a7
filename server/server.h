// tarn-server: the listener, the I/O threads and shutdown on SIGINT/SIGTERM.
#pragma once

#include "config.h"

namespace tarn::server {

// Runs until a stop signal; returns the process exit code.
int RunServer(const Config& config);

}  // namespace tarn::server

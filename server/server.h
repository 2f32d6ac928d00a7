// tarn-server: the listener, the I/O threads and shutdown on SIGINT/SIGTERM; also embeddable in
// another process (the game starts one when no server is configured and none answers).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "config.h"

namespace tarn::server {

class Server {
 public:
  explicit Server(const Config& config);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Checks the data folder, opens the claims store and binds the port; an error text naming the
  // path or address and the cause when one fails.
  std::string Open();
  uint16_t Port() const;
  // Serves until Stop(); runs the first I/O thread on the calling thread.
  void Run();
  // Safe from any thread: tells every client, lets the connections close (up to the grace
  // time), then Run returns.
  void Stop();

 private:
  struct Impl;
  std::string dataDirError_;
  std::unique_ptr<Impl> impl_;
};

// Runs until a stop signal; returns the process exit code.
int RunServer(const Config& config);

}  // namespace tarn::server

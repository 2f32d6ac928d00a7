/*
 * Finds a game server on the loopback address or starts one in this process. LocalServer probes
 * the port and, when nothing answers, opens a server and runs it on a background thread;
 * StopLocalServer ends both. They share one static pair of server and thread without a lock, so
 * their calls must not overlap.
 */
#include "app/local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "runtime/engine/engine.h"
#include "runtime/engine/environment.h"
#include "server.h"

namespace tarn::app {
namespace {

// server is set while this process serves. The thread uses that object, so it has to be joined
// before the server is destroyed.
struct Running {
  std::unique_ptr<server::Server> server;
  std::thread thread;
};

Running& Local() {
  static Running running;
  return running;
}

// A connection to the loopback port is answered or refused at once.
bool Answers(int port) {
  // Any listener counts, since nothing is sent to learn what it is.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

int Port() {
  // Read once, so the probe, the server and the address agree for the life of the process.
  static const int port = static_cast<int>(
      engine::EnvironmentNumber("TARN_LOCAL_SERVER_PORT", kLocalServerPort, 1, 65535));
  return port;
}

}  // namespace

std::string LocalServer(const std::string& dataDir) {
  const int port = Port();
  const std::string url = "ws://127.0.0.1:" + std::to_string(port);
  Running& local = Local();
  if (local.server || Answers(port)) return url;
  server::Config config;
  config.bind = "127.0.0.1";
  config.port = static_cast<uint16_t>(port);
  config.threads = 1;
  config.dataDir = (std::filesystem::path(dataDir) / "server").string();
  config.logLevel = "warn";
  config.shutdownGraceMs = 500;
  auto started = std::make_unique<server::Server>(config);
  if (const std::string error = started->Open(); !error.empty()) {
    // Another process may have taken the port since the probe: then that one serves.
    if (!Answers(port))
      engine::LogLine("cannot serve online play on " + url + " (" + error +
                      "); start tarn-server there, or give --server ws://HOST:PORT");
    return url;
  }
  local.server = std::move(started);
  // The raw pointer stays valid: moving the unique_ptr did not move the server.
  local.thread = std::thread([server = local.server.get()] { server->Run(); });
  return url;
}

void StopLocalServer() {
  Running& local = Local();
  if (!local.server) return;
  // join waits for Run() to return, so Stop has to come first.
  local.server->Stop();
  local.thread.join();
  local.server.reset();
}

}  // namespace tarn::app

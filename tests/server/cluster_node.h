// One node of a test cluster: a real tarn-server on a port of its own, told where Redis is and
// where clients reach it, which a test may stop and start again on the same port.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support.h"

namespace tarn::testing {

class ClusterNode {
 public:
  explicit ClusterNode(const RedisProcess& redis, std::vector<std::string> extraFlags = {})
      : port_(FreePort()), redisUrl_(redis.url()), extraFlags_(std::move(extraFlags)) {
    Start();
  }

  // The port may be taken between the pick and the bind (tests run side by side): then another
  // one is picked, before any client was told it.
  void Start() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      StartOnce();
      if (server_->port() == port_) return;
      port_ = FreePort();
    }
  }
  // SIGTERM and wait: the exit status.
  int Stop() { return server_->Stop(); }

  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_); }
  uint16_t port() const { return port_; }
  ServerProcess& process() { return *server_; }

  // The value of a metric line ("tarn_cluster_up", "tarn_connections{path=\"game\"}"), or -1.
  double Metric(const std::string& line) const {
    const auto [status, body] = server_->Get("/metrics");
    if (status != 200) return -1;
    const auto at = body.find("\n" + line + " ");
    if (at == std::string::npos) return -1;
    return std::stod(body.substr(at + line.size() + 2));
  }
  bool WaitMetric(const std::string& line, double value, std::chrono::milliseconds timeout = 8s) {
    return PumpUntil([] {}, [&] { return Metric(line) == value; }, timeout);
  }

 private:
  void StartOnce() {
    std::vector<std::string> flags = {
        "--port", std::to_string(port_), "--redis", redisUrl_, "--node-url",
        "ws://127.0.0.1:" + std::to_string(port_), "--node-ttl-ms", "1500",
        // Tests make many requests by name from one address; guessing is not what they look at.
        "--join-misses-per-connection", "1000", "--join-misses-per-host", "1000"};
    flags.insert(flags.end(), extraFlags_.begin(), extraFlags_.end());
    server_.reset();
    server_ = std::make_unique<ServerProcess>(flags);
  }

  uint16_t port_;
  std::string redisUrl_;
  std::vector<std::string> extraFlags_;
  std::unique_ptr<ServerProcess> server_;
};

}  // namespace tarn::testing

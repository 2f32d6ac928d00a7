// tarn-server's settings: defaults, then a config file, then command-line flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarn::server {

struct Config {
  std::string bind = "127.0.0.1";
  uint16_t port = 7350;
  std::string portFile;  // when set, the bound port is written there (useful with port 0)
  int threads = 1;       // I/O threads, each with its own connections
  std::string dataDir = ".";
  std::string logLevel = "info";

  std::size_t maxConnections = 20000;
  std::size_t maxMessageBytes = 4096;
  double ratePerSecond = 30;  // sustained messages per connection
  double rateBurst = 60;
  int handshakeTimeoutMs = 5000;  // TCP accept to the hello message
  int idleTimeoutMs = 8000;       // silence (pings unanswered) before a peer counts as dead
  std::size_t writeQueueLimit = 64;
  int shutdownGraceMs = 2000;

  int roomNameMin = 10000;
  int roomNameMax = 99998;
  std::string chatAppId;  // empty: any application id is accepted
  std::size_t channelSubscriberLimit = 10000;
};

// Fills config from argv: --config FILE is read first, then every other flag overrides it.
// Returns an error text (or the usage text when help is asked, with help set).
std::optional<std::string> ParseConfig(int argc, const char* const* argv, Config& config,
                                       bool& help);

// Applies one "key value" setting; the keys are the flag names without the leading dashes.
std::optional<std::string> ApplySetting(Config& config, const std::string& key,
                                        const std::string& value);

std::string Usage();

}  // namespace tarn::server

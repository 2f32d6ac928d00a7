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
  std::string webDir;  // the web build served at "/"; empty: none

  std::size_t maxConnections = 20000;
  std::size_t maxConnectionsPerHost = 64;  // a household, or a few behind one NAT address
  std::size_t maxMessageBytes = 4096;
  double ratePerSecond = 30;  // sustained frames per connection, control frames included
  double rateBurst = 60;
  int handshakeTimeoutMs = 5000;  // TCP accept to the hello message
  int httpTimeoutMs = 2000;       // TCP accept to a whole HTTP request (an upgrade or a GET)
  int idleTimeoutMs = 8000;       // silence before a peer is dropped: pinged at half of it
  int pongTimeoutMs = 0;          // ping to its pong; 0: half of idleTimeoutMs
  int frameTimeoutMs = 5000;      // first byte of a message to its last
  std::size_t writeQueueLimit = 64;
  int shutdownGraceMs = 2000;
  // After a run of short idle spells an I/O thread polls this long before it sleeps; 0: never.
  int spinUs = 100;

  int roomNameMin = 10000;
  int roomNameMax = 99998;
  // Requests by name that find no room (a hidden room's name is its only secret): this many are
  // free, then each earns a delay that doubles from joinDelayMs up to joinDelayMaxMs; misses are
  // forgotten after joinForgiveMs without one.
  int joinMissesPerConnection = 3;
  int joinMissesPerHost = 10;
  int joinDelayMs = 1000;
  int joinDelayMaxMs = 60000;
  int joinForgiveMs = 600000;
  // Failed joins by name of all hosts together, per second (five seconds' worth at once).
  double joinMissesPerSecond = 10;

  // The game's rooms relay only the match calls their match allows; a connection whose calls
  // are refused this many times is dropped.
  bool referee = true;
  int refusedCallsLimit = 8;

  // A node of a cluster: rooms, presence and claims shared through Redis. Empty redisHost: one
  // process on its own.
  std::string redisHost;
  int redisPort = 6379;
  std::string nodeUrl;   // where clients reach this node, for redirects: ws://HOST:PORT
  int nodeTtlMs = 3000;  // a node silent this long is dead; it beats at a third of it

  std::string chatAppId;  // empty: any application id is accepted
  std::size_t channelSubscriberLimit = 10000;
  int claimsPerHostPerMinute = 10;        // new chat user ids
  int claimRefusalDelayMs = 1000;         // one beyond them is refused after this long
  int64_t claimExpirySeconds = 15552000;  // 180 days without a hello frees an id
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

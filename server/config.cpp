/*
 * Turns the command line and an optional key = value file into a Config, through one table that
 * pairs a key with a setter and its help text. ParseConfig collects the flags first, then reads
 * the file, then applies the flags, so a flag wins wherever it stands on the command line. Both
 * sources go through ApplySetting and so share keys and ranges. An empty optional means success;
 * otherwise the text grows on its way up, as ApplySetting puts the key in front and ReadFile the
 * file and line. Rules that tie two settings together are checked at the end, on the final values.
 */
#include "config.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "runtime/net/protocol/game_messages.h"

namespace tarn::server {
namespace {

// The whole text must be the number: from_chars skips no white space and takes no plus sign, and
// ptr != end refuses a tail, so "", " 80" and "80x" fail. A number too large for T sets ec, so
// 70000 read as uint16_t fails instead of wrapping. On failure out keeps its old value.
template <class T>
std::optional<std::string> ParseNumber(const std::string& text, T& out, T lo, T hi) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < lo || value > hi)
    return "expects a number from " + std::to_string(lo) + " to " + std::to_string(hi);
  out = value;
  return std::nullopt;
}

using Setter = std::function<std::optional<std::string>(Config&, const std::string&)>;

// Built at the first call and kept for the process. The map sorts by key, so Usage prints in that
// order, not in the order written here. The default in brackets in a help text is plain text:
// change it together with the initialiser in config.h.
const std::map<std::string, std::pair<Setter, const char*>>& Settings() {
  static const std::map<std::string, std::pair<Setter, const char*>> settings = {
      {"bind",
       {[](Config& c, const std::string& v) -> std::optional<std::string> {
          // The return type of such a lambda is spelled out because a string literal and nullopt
          // would otherwise be deduced as two different types.
          if (v.empty()) return "expects an address";
          c.bind = v;
          return std::nullopt;
        },
        "address to listen on (127.0.0.1)"}},
      {"port",
       {[](Config& c, const std::string& v) { return ParseNumber<uint16_t>(v, c.port, 0, 65535); },
        "TCP port, 0 for any free one (7350)"}},
      {"port-file",
       {[](Config& c, const std::string& v) -> std::optional<std::string> {
          c.portFile = v;
          return std::nullopt;
        },
        "write the bound port to this file"}},
      {"threads",
       {[](Config& c, const std::string& v) { return ParseNumber(v, c.threads, 0, 256); },
        "I/O threads, 0 for one per core up to 4 (1)"}},
      {"data-dir",
       {[](Config& c, const std::string& v) -> std::optional<std::string> {
          if (v.empty()) return "expects a folder";
          c.dataDir = v;
          return std::nullopt;
        },
        "folder of claims.sqlite (.)"}},
      {"web",
       {[](Config& c, const std::string& v) -> std::optional<std::string> {
          std::error_code ec;
          // Empty passes, so that a flag can switch off a folder named in the config file. With ec
          // given, is_directory returns false instead of throwing when the path cannot be
          // examined, and that case gets the same message.
          if (!v.empty() && !std::filesystem::is_directory(v, ec)) return "expects a folder";
          c.webDir = v;
          return std::nullopt;
        },
        "folder of the web build, served at / (the build's web/ when there is one; \"\": none)"}},
      {"log-level",
       {[](Config& c, const std::string& v) -> std::optional<std::string> {
          if (v != "debug" && v != "info" && v != "warn" && v != "error")
            return "expects debug, info, warn or error";
          c.logLevel = v;
          return std::nullopt;
        },
        "debug, info, warn or error (info)"}},
      {"max-connections",
       {[](Config& c, const std::string& v) {
          // T is named because the field is a size_t and the bounds are ints, from which no single
          // type could be deduced.
          return ParseNumber<std::size_t>(v, c.maxConnections, 1, 1000000);
        },
        "open connections at most (20000)"}},
      {"max-connections-per-host",
       {[](Config& c, const std::string& v) {
          return ParseNumber<std::size_t>(v, c.maxConnectionsPerHost, 1, 1000000);
        },
        "open connections from one address at most (64)"}},
      {"max-message-bytes",
       {[](Config& c, const std::string& v) {
          // The upper bound equals the default, so this setting can lower the limit but not raise
          // it.
          return ParseNumber<std::size_t>(v, c.maxMessageBytes, 256, 4096);
        },
        "largest frame accepted (4096)"}},
      {"rate",
       {[](Config& c, const std::string& v) {
          // The field is a double, so the text is read through an int: "2.5" stops at the point
          // and is refused, and the field is written only after the range check.
          int rate = 0;
          auto error = ParseNumber(v, rate, 1, 1000000);
          if (!error) c.ratePerSecond = rate;
          return error;
        },
        "frames per second per connection, sustained (30)"}},
      {"rate-burst",
       {[](Config& c, const std::string& v) {
          int burst = 0;
          auto error = ParseNumber(v, burst, 1, 1000000);
          if (!error) c.rateBurst = burst;
          return error;
        },
        "frames a connection may send at once (60)"}},
      {"handshake-timeout-ms",
       {[](Config& c, const std::string& v) {
          return ParseNumber(v, c.handshakeTimeoutMs, 100, 600000);
        },
        "connect to hello at most (5000)"}},
      {"http-timeout-ms",
       {[](Config& c, const std::string& v) {
          return ParseNumber(v, c.httpTimeoutMs, 100, 600000);
        },
        "connect to a whole HTTP request at most (2000)"}},
      {"idle-timeout-ms",
       {[](Config& c, const std::string& v) {
          // The floor of 200 keeps half of it, the moment of the ping, at 100 ms or more.
          return ParseNumber(v, c.idleTimeoutMs, 200, 600000);
        },
        "silence before a peer is dropped; pinged at half (8000)"}},
      {"pong-timeout-ms",
       {[](Config& c, const std::string& v) { return ParseNumber(v, c.pongTimeoutMs, 0, 600000); },
        "ping to its pong at most; 0 for half the idle time-out (0)"}},
      {"frame-timeout-ms",
       {[](Config& c, const std::string& v) {
          return ParseNumber(v, c.frameTimeoutMs, 100, 600000);
        },
        "first to last byte of a message at most (5000)"}},
      {"write-queue-limit",
       {[](Config& c, const std::string& v) {
          return ParseNumber<std::size_t>(v, c.writeQueueLimit, 1, 100000);
        },
        "frames queued for a slow reader before it is dropped (64)"}},
      {"shutdown-grace-ms",
       {[](Config& c, const std::string& v) { return ParseNumber(v, c.shutdownGraceMs, 0, 60000); },
        "time clients get to close on shutdown (2000)"}},
      {"spin-us",
       {[](Config& c, const std::string& v) { return ParseNumber(v, c.spinUs, 0, 10000); },
        "microseconds an I/O thread polls before it sleeps, in a tight exchange; 0: never (100)"}},
      {"room-name-min",
       {[](Config& c, const std::string& v) { return ParseNumber(v, c.roomNameMin, 0, 999999999); },
        "smallest room name (10000)"}},
      {"room-name-max",
       {[](Config& c, const std::string& v) { return ParseNumber(v, c.roomNameMax, 0, 999999999); },
        "largest room name (99998)"}},
      {"join-misses-per-connection",
       {[](Config& c, const std::string& v) {
          return ParseNumber(v, c.joinMissesPerConnection, 0, 1000000);
        },
        "requests by name finding no room before a connection is slowed (3)"}},
      {"join-misses-per-host",
       {[](Config& c, const std::string& v) {
          return ParseNumber(v, c.joinMissesPerHost, 0, 1000000);
        },
        "the same for all connections of one address (10)"}},
      {"join-delay-ms",
       {[](Config& c, const std::string& v) { return ParseNumber(v, c.joinDelayMs, 1, 3600000); },
        "first delay after the free misses, doubling with each (1000)"}},
      {"join-delay-max-ms",
       {[](Config& c, const std::string& v) {
          // Not compared with join-delay-ms here, since the two may come in either order;
          // ParseConfig does that once both are known.
          return ParseNumber(v, c.joinDelayMaxMs, 1, 3600000);
        },
        "longest delay (60000)"}},
      {"join-forgive-ms",
       {[](Config& c, const std::string& v) {
          return ParseNumber(v, c.joinForgiveMs, 1, 86400000);
        },
        "time without a miss after which misses are forgotten (600000)"}},
      {"join-misses-per-second",
       {[](Config& c, const std::string& v) {
          int rate = 0;
          auto error = ParseNumber(v, rate, 1, 1000000);
          if (!error) c.joinMissesPerSecond = rate;
          return error;
        },
        "failed joins by name per second from all addresses together (10)"}},
      {"referee",
       {[](Config& c, const std::string& v) -> std::optional<std::string> {
          if (v != "on" && v != "off") return "expects on or off";
          c.referee = v == "on";
          return std::nullopt;
        },
        "relay only the match calls the game's rules allow: on or off (on)"}},
      {"refused-calls-limit",
       {[](Config& c, const std::string& v) {
          return ParseNumber(v, c.refusedCallsLimit, 1, 1000000);
        },
        "refused match calls before a connection is dropped (8)"}},
      {"redis",
       {[](Config& c, const std::string& v) -> std::optional<std::string> {
          constexpr std::string_view kScheme = "redis://";
          // rfind from position 0 can match only at the start, which makes it a prefix test. Any
          // other scheme leaves rest empty and ends in the error below.
          const std::string rest = v.rfind(kScheme, 0) == 0 ? v.substr(kScheme.size()) : "";
          const auto colon = rest.rfind(':');
          if (rest.empty() || colon == 0 || colon == std::string::npos)
            return "expects redis://HOST:PORT";
          // The port goes first so that a bad one leaves redisHost untouched. ParseNumber's own
          // text is dropped for one that shows the whole form.
          if (ParseNumber(rest.substr(colon + 1), c.redisPort, 1, 65535))
            return "expects redis://HOST:PORT";
          c.redisHost = rest.substr(0, colon);
          return std::nullopt;
        },
        "redis://HOST:PORT: a node of the cluster that Redis holds together (none)"}},
      {"node-url",
       {[](Config& c, const std::string& v) -> std::optional<std::string> {
          if (!net::protocol::IsNodeUrl(v)) return "expects ws://HOST:PORT";
          c.nodeUrl = v;
          return std::nullopt;
        },
        "ws://HOST:PORT where clients reach this node, for redirects (none)"}},
      {"node-ttl-ms",
       {[](Config& c, const std::string& v) { return ParseNumber(v, c.nodeTtlMs, 300, 60000); },
        "a node silent this long counts as dead (3000)"}},
      {"chat-app-id",
       {[](Config& c, const std::string& v) -> std::optional<std::string> {
          c.chatAppId = v;
          return std::nullopt;
        },
        "the one chat application id accepted (any)"}},
      {"channel-limit",
       {[](Config& c, const std::string& v) {
          return ParseNumber<std::size_t>(v, c.channelSubscriberLimit, 1, 1000000);
        },
        "subscribers per public channel (10000)"}},
      {"claims-per-host-per-minute",
       {[](Config& c, const std::string& v) {
          return ParseNumber(v, c.claimsPerHostPerMinute, 1, 1000000000);
        },
        "new chat user ids one address may claim a minute (10)"}},
      {"claim-refusal-delay-ms",
       {[](Config& c, const std::string& v) {
          return ParseNumber(v, c.claimRefusalDelayMs, 0, 60000);
        },
        "how long a claim beyond those waits for its refusal (1000)"}},
      {"claim-expiry-s",
       {[](Config& c, const std::string& v) {
          // ServerContext multiplies this by 1000 for milliseconds: 2^40 seconds become about
          // 1.1e15, well inside int64_t. The 1 must be an int64_t before the shift, as a 32-bit
          // int cannot be shifted by 40.
          return ParseNumber<int64_t>(v, c.claimExpirySeconds, 1, int64_t(1) << 40);
        },
        "seconds without a hello after which a chat user id is free (15552000)"}},
  };
  return settings;
}

// The carriage return is in the set so that a file with CRLF line ends reads like one with LF.
std::string Trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r");
  // Text of blanks alone stops here, because substr throws when it starts at npos.
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Stops at the first bad line; what earlier lines set stays in config, so after an error config is
// partly filled.
std::optional<std::string> ReadFile(const std::string& path, Config& config) {
  std::ifstream in(path);
  if (!in) return "cannot read config file " + path + ": " + std::strerror(errno);
  std::string line;
  // Blank and comment lines are counted too, so the number in an error matches the one an editor
  // shows.
  for (int number = 1; std::getline(in, line); ++number) {
    // A '#' starts a comment anywhere in the line, so a value in a file cannot contain one, though
    // a flag's value can. Without a '#', find gives npos and substr keeps the whole line.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // The first '=' divides, so a value may hold more of them, and "web =" gives an empty value.
    const auto equals = line.find('=');
    if (equals == std::string::npos)
      return path + ":" + std::to_string(number) + ": expected key = value";
    if (auto error =
            ApplySetting(config, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))))
      return path + ":" + std::to_string(number) + ": " + *error;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ApplySetting(Config& config, const std::string& key,
                                        const std::string& value) {
  auto it = Settings().find(key);
  if (it == Settings().end()) return "unknown setting " + key;
  // The key in front makes a sentence of the setter's text: "port expects a number from 0 to
  // 65535".
  if (auto error = it->second.first(config, value)) return key + " " + *error;
  return std::nullopt;
}

std::string Usage() {
  std::string text = "usage: tarn-server [--config FILE] [--KEY VALUE]...\n";
  // Help texts start in one column: "port" has 4 letters and gets 24 spaces. A key of 28 or more
  // gets one space, which also keeps the unsigned subtraction from wrapping.
  for (const auto& [key, entry] : Settings())
    text += "  --" + key + std::string(key.size() < 28 ? 28 - key.size() : 1, ' ') + entry.second +
            "\n";
  text += "A config file holds the same keys as \"key = value\" lines; flags override it.\n";
  return text;
}

std::optional<std::string> ParseConfig(int argc, const char* const* argv, Config& config,
                                       bool& help) {
  help = false;
  std::vector<std::pair<std::string, std::string>> flags;
  std::string configFile;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Nothing has been applied yet, so config is unchanged. The usage text comes back the way an
      // error does, and the caller must look at help to tell them apart.
      help = true;
      return Usage();
    }
    if (arg.rfind("--", 0) != 0) return "unexpected argument " + arg;
    arg = arg.substr(2);
    std::string value;
    if (const auto equals = arg.find('='); equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like: in "--port --threads 2", "--threads"
      // becomes the port's value and "2" is then unexpected.
      value = argv[++i];
    } else {
      return "--" + arg + " needs a value";
    }
    // Not a key of the table, so a config file cannot name another file. If the flag is repeated,
    // the last one counts.
    if (arg == "config")
      configFile = value;
    else
      flags.emplace_back(arg, value);
  }
  if (!configFile.empty())
    if (auto error = ReadFile(configFile, config)) return error;
  // Applied in the order given, so the last of a repeated flag wins.
  for (const auto& [key, value] : flags)
    if (auto error = ApplySetting(config, key, value)) return error;
  // A setter sees one value at a time: raising the minimum to 200000 before the maximum to 300000
  // is fine, because the pair is compared only here. A caller of ApplySetting alone gets no such
  // check.
  if (config.roomNameMin > config.roomNameMax)
    return std::string("room-name-min exceeds room-name-max");
  if (config.joinDelayMs > config.joinDelayMaxMs)
    return std::string("join-delay-ms exceeds join-delay-max-ms");
  // The two tests differ when exactly one of the settings is given; both or neither passes.
  if (config.redisHost.empty() != config.nodeUrl.empty())
    return std::string("redis and node-url go together");
  return std::nullopt;
}

}  // namespace tarn::server

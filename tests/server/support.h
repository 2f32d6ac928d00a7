// Test support for the online tests: a real tarn-server process on a free loopback port, a raw
// WebSocket client for bad input, and frame pumping for the real clients.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage.h"

namespace tarn::testing {

using namespace std::chrono_literals;

// How a test server's process is started beyond its flags.
struct ServerSetup {
  int descriptorLimit = 0;  // RLIMIT_NOFILE, soft and hard; 0 leaves it
  bool keepLog = false;     // stderr into the data folder, for Log()
};

// Starts tarn-server --port 0 with the given flags; the data folder is made fresh unless given.
class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> flags = {}, std::string dataDir = {},
                         ServerSetup setup = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_); }
  const std::string& dataDir() const { return dataDir_; }
  // SIGTERM and wait; the exit status (or -1 when killed by a signal, -2 on a time-out).
  int Stop(std::chrono::milliseconds wait = 10s);
  long RssKiB() const;
  // What the server wrote to stderr so far (with keepLog).
  std::string Log() const;
  // A plain HTTP GET on the server's port: status code and body.
  std::pair<int, std::string> Get(const std::string& path) const;

 private:
  std::string dataDir_;
  bool ownsDataDir_ = false;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// A TCP port on 127.0.0.1 that nothing listens on now (for a process that must be told its port
// before it starts).
uint16_t FreePort();

// A real redis-server on a free loopback port with its data in a fresh folder, append-only file
// on (as a cluster runs it), so that what it holds survives Stop() and Start().
class RedisProcess {
 public:
  RedisProcess();
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  // Whether redis-server is installed at all (scripts/bootstrap installs it).
  static bool Installed();
  // Starts it on its port (again) and waits until it answers; false when it does not.
  bool Start();
  // SIGTERM (it writes its file) and wait.
  void Stop();
  uint16_t port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

 private:
  bool StartOnce();

  std::string dir_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

// Runs pump until done() holds or the time-out passes; returns done().
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = 5s);

// Runs tarn-server with exactly these flags until it exits (or 5 s pass): its exit status (-2
// on a time-out) and what it wrote to stderr.
std::pair<int, std::string> RunServerToExit(const std::vector<std::string>& flags);

// A synchronous WebSocket client that says exactly what a test tells it to. It connects from
// source, a loopback address of its own (127.0.0.x), when a test plays several hosts.
class RawClient {
 public:
  RawClient(uint16_t port, const std::string& path, const std::string& source = "127.0.0.1");
  ~RawClient();
  bool ok() const;
  void SendText(const std::string& text);
  void SendBinary(const std::string& bytes);
  // The next text frame, or nothing when the time-out passes or the connection closes.
  std::optional<std::string> Read(std::chrono::milliseconds timeout = 2s);
  // Reads until a frame whose "t" is type comes (returning it) or nothing more comes.
  std::optional<std::string> ReadType(const std::string& type,
                                      std::chrono::milliseconds timeout = 2s);
  // Whether the server closed the connection (reading on until then).
  bool WaitClosed(std::chrono::milliseconds timeout = 3s);
  int closeCode() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A client frame as the wire carries it: masked (with a zero key, so the payload reads as
// sent), with the opcode (1 text, 0 continuation, 9 ping, 10 pong) and the FIN bit given.
std::string WireFrame(int opcode, const std::string& payload, bool fin = true);

// A WebSocket peer below the frame level: it completes the upgrade, then sends the bytes a test
// builds and never answers anything by itself (no pong, no close). An empty path stops after
// the TCP connect.
class WireClient {
 public:
  struct Frame {
    int opcode = 0;
    std::string payload;
  };
  WireClient(uint16_t port, const std::string& path, const std::string& source = "127.0.0.1");
  ~WireClient();
  WireClient(const WireClient&) = delete;
  WireClient& operator=(const WireClient&) = delete;
  bool ok() const { return fd_ >= 0; }
  // False once the server has closed the connection.
  bool Send(const std::string& bytes);
  // The next frame from the server, or nothing when the time-out passes or the server closed.
  std::optional<Frame> Read(std::chrono::milliseconds timeout = 2s);
  // Reads until a text frame whose "t" is type comes (returning it) or nothing more comes.
  std::optional<std::string> ReadType(const std::string& type,
                                      std::chrono::milliseconds timeout = 2s);
  // Whether the server closed the TCP connection (reading and dropping frames until then).
  bool WaitClosed(std::chrono::milliseconds timeout = 3s);

 private:
  int fd_ = -1;
  bool closed_ = false;
  std::string buffer_;
};

// A TCP connection that completes the WebSocket upgrade and then never reads or answers again,
// like a peer whose process froze or whose network vanished. An empty path stops after the TCP
// connect.
class FrozenPeer {
 public:
  FrozenPeer(uint16_t port, const std::string& path, const std::vector<std::string>& frames);
  bool ok() const { return wire_.ok(); }

 private:
  WireClient wire_;
};

// The settings store of one pretend device.
class MemoryStore final : public KeyValueStore {
 public:
  StoredType TypeOf(std::string_view key) const override {
    return HasKey(key) ? StoredType::String : StoredType::None;
  }
  int32_t GetInt(std::string_view key) const override;
  float GetFloat(std::string_view) const override { return 0; }
  std::string GetString(std::string_view key) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view, float) override {}
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override { values_.clear(); }
  void Flush() override {}

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace tarn::testing

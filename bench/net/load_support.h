// What the load tool's modes share: its options, the processes it starts (tarn-server,
// mosquitto), sockets, and lean clients of the three wires it measures (the floor's raw bytes,
// MQTT 3.1.1 and WebSocket). Every wire is read the same way: one recv for whatever has come,
// then every whole message in it, so no system pays for more reads than another.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace load {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
  std::string mode;
  std::string server = TARN_SERVER_PATH;
  std::string mosquitto = "/usr/sbin/mosquitto";
  std::string nats = "/usr/sbin/nats-server";
  int samples = 20000;
  int rooms = 1000;
  int seconds = 30;
  int threads = 4;
  int serverThreads = 0;  // 0: the server's default
  int hosts = 1;
  int connections = 64;
  int pairs = 256;
  int inflight = 4;
  int descriptors = 256;
  std::vector<std::string> serverFlags;
  std::string baseline;
  // cluster mode
  std::vector<int> nodeCounts = {3};  // 0 or -N: one or N servers without Redis
  int workers = 4;
  int invites = 100;
  std::string redisServer = "/usr/bin/redis-server";
  // rooms-worker mode (started by cluster mode)
  std::vector<uint16_t> ports;
  int first = 0;
  bool cross = true;  // a room's guest comes through the next node
  std::string out;
};

double Micros(Clock::duration d);

struct Summary {
  double p50 = 0, p99 = 0, max = 0;
  size_t count = 0;
};
Summary Summarize(std::vector<double> v);

void RaiseDescriptorLimit();

// ---- processes

struct Child {
  pid_t pid = -1;
  ~Child() { Stop(); }
  void Stop();
  long RssKiB() const;
  // User plus system CPU seconds used so far.
  double CpuSeconds() const;
};

// descriptorLimit: the child's RLIMIT_NOFILE (soft and hard), 0 to inherit; stderrTo: a file.
pid_t Spawn(std::vector<std::string> args, int descriptorLimit = 0,
            const std::string& stderrTo = {});

uint16_t FreePort();

struct TarnServer {
  Child child;
  uint16_t port = 0;
  std::string dir;

  bool Start(const Options& o, std::vector<std::string> flags, int descriptorLimit = 0);
  ~TarnServer();
  std::string Metrics() const;  // the text of /metrics, "" when it did not answer
  // The server's own drop and error counters that are not zero, from /metrics.
  std::string Drops() const;
  // A counter of /metrics without labels, as printed there ("-" where the server has none).
  std::string Counter(const std::string& name) const;
  std::string Log() const;  // its stderr
};

// mosquitto on a free port: QoS 0, TCP_NODELAY, no persistence, its log on stderr into a file.
struct Mosquitto {
  Child child;
  uint16_t port = 0;
  std::string dir;

  bool Start(const Options& o, int descriptorLimit = 0);
  ~Mosquitto();
  std::string Log() const;
};

// nats-server on a free port, its log on stderr into a file; with goThreads > 0 the Go runtime
// runs its code on that many threads (GOMAXPROCS), as one server thread is measured elsewhere.
struct Nats {
  Child child;
  uint16_t port = 0;
  std::string dir;

  bool Start(const Options& o, int goThreads = 0);
  ~Nats();
};

// ---- sockets

// source: the loopback address to connect from, as one of several hosts (127.0.0.x).
int ConnectTcp(uint16_t port, const char* source = nullptr);
bool WriteAll(int fd, const void* data, size_t size);
inline bool WriteAll(int fd, const std::string& bytes) {
  return WriteAll(fd, bytes.data(), bytes.size());
}
// An abortive close: no TIME_WAIT left behind by connections made by the thousand.
void Reset(int fd);

// What a connection has received and not used yet.
struct Inbound {
  int fd = -1;
  std::string data;
  size_t at = 0;
  // One recv of whatever has come (blocking unless the socket is not); false when the
  // connection ended, or (non-blocking) nothing was there.
  bool Fill();
  std::string_view Pending() const { return std::string_view(data).substr(at); }
  void Take(size_t n);
};

// ---- the wires: a whole message at the front of bytes, or its size 0 while it is incomplete

struct MqttPacket {
  unsigned type = 0;
  std::string_view body;
  size_t size = 0;
};
MqttPacket NextMqtt(std::string_view bytes);

struct WsFrame {
  int opcode = 0;
  std::string_view payload;
  size_t size = 0;
};
WsFrame NextWs(std::string_view bytes);  // a server's frame: never masked

// A NATS protocol line or message: MSG (a delivered message), PING, or anything else.
struct NatsMessage {
  enum class Kind { Msg, Ping, Other } kind = Kind::Other;
  size_t size = 0;
};
NatsMessage NextNats(std::string_view bytes);
// A PUB of totalBytes on the wire.
std::string NatsPublish(const std::string& subject, size_t totalBytes);

std::string MqttConnectPacket(const std::string& id);
std::string MqttSubscribePacket(const std::string& topic);
// A PUBLISH of totalBytes on the wire.
std::string MqttPublish(const std::string& topic, size_t totalBytes);
// A client's text frame, masked (with a zero key, so that the payload reads as sent).
std::string WsText(const std::string& text);
std::string WsPong(std::string_view payload);

// A 100-byte remote call frame (client to server), as the game's move call would be.
std::string CallFrame(const char* method, int view, int64_t sequence = 3);

// ---- blocking lean clients

// Connects and subscribes; the socket, or -1.
int MqttConnect(uint16_t port, const std::string& id, const std::string& subscribe, Inbound& in,
                const char* source = nullptr);
// The next PUBLISH's size on the wire, 0 when the connection ended.
size_t MqttRead(Inbound& in);
// Connects (no echo of its own messages) and subscribes; the socket, or -1.
int NatsConnect(uint16_t port, const std::string& subscribe, Inbound& in,
                const char* source = nullptr);

struct LeanWs {
  Inbound in;

  bool Open(uint16_t port, const char* path = "/game", const char* source = nullptr);
  void Say(const std::string& text) { WriteAll(in.fd, WsText(text)); }
  // The next text frame; pings are answered, other control frames skipped; "" when closed.
  std::string Read();
  std::string ReadUntil(const std::string& type);
  void Reset();
  ~LeanWs();
};

}  // namespace load

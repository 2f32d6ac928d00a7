// Load tool for tarn-server, many connections from one process.
//
//   tarn_net_load pair  [--samples N]            relayed round trips of 100-byte calls through a
//                                                trivial TCP relay (the floor), mosquitto (the
//                                                peer) and tarn-server with its referee on and
//                                                off (a move each), interleaved in one run
//   tarn_net_load rooms [--rooms N] [--seconds S] N rooms, each relaying one pair of room calls
//                                                a second (no match: the referee only looks)
//   tarn_net_load guess [--hosts H] [--connections C] [--seconds S]
//                                                H hosts (127.0.0.x) of C connections each guess
//                                                the name of a hidden room, each connection as
//                                                fast as the message rate lets it
//   tarn_net_load claims [--connections C] [--seconds S]
//                                                a pair's relayed round trips, quiet and then
//                                                while C connections from 200 hosts claim new
//                                                chat ids as fast as they are answered
//   tarn_net_load cluster [--nodes 0,1,3] [--rooms N] [--workers W] [--invites I] [--seconds S]
//                                                for each count of nodes in turn (0 or -N: one
//                                                or N separate servers without Redis, each room
//                                                on one of them), a fresh Redis and that many
//                                                nodes; N rooms relaying a move pair a second
//                                                from W load processes (each room made on one
//                                                node and joined through the next, which sends
//                                                its guest on), and I chat users inviting a
//                                                friend on the next node every second
//   common: [--server PATH] [--server-flags "FLAGS"] [--baseline PATH] [--mosquitto PATH]
//           [--threads T]; --baseline runs the mode on that server first (without the flags)
//
// Relay numbers are round trips A -> server -> B -> server -> A, measured at A.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
  std::string mode;
  std::string server = TARN_SERVER_PATH;
  std::string mosquitto = "/usr/sbin/mosquitto";
  int samples = 20000;
  int rooms = 1000;
  int seconds = 30;
  int threads = 4;
  int serverThreads = 0;  // 0: the server's default
  int hosts = 1;
  int connections = 64;
  std::vector<std::string> serverFlags;
  std::string baseline;
  // cluster mode
  std::vector<int> nodeCounts = {3};  // 0: one server without Redis
  int workers = 4;
  int invites = 100;
  std::string redisServer = "/usr/bin/redis-server";
  // rooms-worker mode (started by cluster mode)
  std::vector<uint16_t> ports;
  int first = 0;
  bool cross = true;  // a room's guest comes through the next node
  std::string out;
};

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

struct Summary {
  double p50 = 0, p99 = 0, max = 0;
  size_t count = 0;
};

Summary Summarize(std::vector<double> v) {
  Summary s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.count = v.size();
  s.p50 = v[v.size() / 2];
  s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  s.max = v.back();
  return s;
}

void RaiseDescriptorLimit() {
  rlimit wanted{262144, 262144};
  if (setrlimit(RLIMIT_NOFILE, &wanted) == 0) return;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// ---- child processes

struct Child {
  pid_t pid = -1;
  ~Child() { Stop(); }
  void Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
  }
};

pid_t Spawn(std::vector<std::string> args) {
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

uint16_t FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// source: the loopback address to connect from, as one of several hosts (127.0.0.x).
int ConnectTcp(uint16_t port, const char* source = nullptr) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    if (source) {
      a.sin_family = AF_INET;
      inet_pton(AF_INET, source, &a.sin_addr);
      bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return fd;
    }
    close(fd);
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size) {
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size) {
    const ssize_t n = recv(fd, p, size, 0);
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

long RssKiBOf(pid_t pid);
double CpuSecondsOf(pid_t pid);

struct TarnServer {
  Child child;
  uint16_t port = 0;
  std::string dir;

  bool Start(const Options& o, std::vector<std::string> flags) {
    char pattern[] = "/tmp/tarn-load-XXXXXX";
    dir = mkdtemp(pattern);
    std::vector<std::string> args = {o.server,      "--port",      "0",
                                     "--port-file", dir + "/port", "--data-dir",
                                     dir,           "--log-level", "warn"};
    args.insert(args.end(), flags.begin(), flags.end());
    args.insert(args.end(), o.serverFlags.begin(), o.serverFlags.end());
    if (o.serverThreads > 0) {
      args.push_back("--threads");
      args.push_back(std::to_string(o.serverThreads));
    }
    child.pid = Spawn(args);
    for (int i = 0; i < 500 && !port; ++i) {
      std::ifstream in(dir + "/port");
      int p = 0;
      if (in >> p) port = uint16_t(p);
      if (!port) std::this_thread::sleep_for(10ms);
    }
    return port != 0;
  }
  ~TarnServer() {
    child.Stop();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  long RssKiB() const { return RssKiBOf(child.pid); }
  std::string Metrics() const {
    const int fd = ConnectTcp(port);
    if (fd < 0) return {};
    const std::string request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    WriteAll(fd, request.data(), request.size());
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, size_t(n));
    close(fd);
    return text;
  }
  // The server's own drop and error counters that are not zero, from /metrics.
  std::string Drops() const {
    const std::string text = Metrics();
    if (text.empty()) return "(no metrics)";
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if ((line.rfind("tarn_drops_total", 0) == 0 || line.rfind("tarn_errors_total", 0) == 0) &&
          line.substr(line.size() - 2) != " 0")
        out += (out.empty() ? "" : ", ") + line;
    return out.empty() ? "none" : out;
  }

  double CpuSeconds() const { return CpuSecondsOf(child.pid); }

  // The value of a line of /metrics ("tarn_cluster_up"), or -1.
  double Metric(const std::string& name) const {
    const std::string text = Metrics();
    const auto at = text.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::stod(text.substr(at + name.size() + 2));
  }
  // The server's own relay histogram: (upper bound in seconds, calls at most that late).
  std::vector<std::pair<double, double>> RelayBuckets() const {
    std::vector<std::pair<double, double>> buckets;
    std::istringstream lines(Metrics());
    const std::string prefix = "tarn_relay_latency_seconds_bucket{le=\"";
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(prefix, 0) != 0) continue;
      const std::string bound =
          line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size());
      buckets.emplace_back(bound == "+Inf" ? 1e9 : std::stod(bound),
                           std::stod(line.substr(line.rfind(' ') + 1)));
    }
    return buckets;
  }
};

long RssKiBOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// User plus system CPU seconds a process used so far.
double CpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (size_t i = close + 2; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += text[i];
    }
  }
  // utime and stime are fields 14 and 15 of the file, 12 and 13 after the command.
  return (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

// A 100-byte remote call frame (client to server), as the game's move call would be.
std::string CallFrame(const char* method, int view, int64_t sequence = 3) {
  std::string head = std::string(R"({"t":"rpc","view":)") + std::to_string(view) +
                     R"(,"method":")" + method + R"(","args":[)" + std::to_string(sequence) +
                     R"(,"Vertex_12-26",")";
  const std::string tail = R"("]})";
  const size_t pad = head.size() + tail.size() < 100 ? 100 - head.size() - tail.size() : 0;
  return head + std::string(pad, 'x') + tail;
}

// ---- pair mode: floor

// A relay as trivial as one can be: bytes from one socket go to the other.
struct TrivialRelay {
  int listener = -1;
  uint16_t port = 0;
  std::thread thread;

  void Start() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 4);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    thread = std::thread([this] {
      int one = 1;
      int fds[2];
      for (int& fd : fds) {
        fd = accept(listener, nullptr, nullptr);
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      }
      pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
      char buffer[4096];
      while (poll(p, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
          if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
          const ssize_t n = recv(fds[i], buffer, sizeof buffer, 0);
          if (n <= 0) {
            close(fds[0]);
            close(fds[1]);
            return;
          }
          WriteAll(fds[1 - i], buffer, size_t(n));
        }
      }
    });
  }
  ~TrivialRelay() {
    if (thread.joinable()) thread.join();
    close(listener);
  }
};

std::vector<double> RunFloor(TrivialRelay& relay, int a, int b, int samples) {
  (void)relay;
  std::vector<double> rtts;
  std::string message(100, 'm');
  std::thread echo([&] {
    std::string in(100, 0);
    for (int i = 0; i < samples; ++i) {
      if (!ReadAll(b, in.data(), in.size()) || !WriteAll(b, in.data(), in.size())) return;
    }
  });
  std::string reply(100, 0);
  for (int i = 0; i < samples; ++i) {
    const auto t0 = Clock::now();
    if (!WriteAll(a, message.data(), message.size()) || !ReadAll(a, reply.data(), reply.size()))
      break;
    rtts.push_back(Micros(Clock::now() - t0));
  }
  echo.join();
  return rtts;
}

// ---- pair mode: mosquitto over a minimal MQTT 3.1.1 client (QoS 0)

std::string Remaining(size_t n) {
  std::string out;
  do {
    unsigned char byte = n % 128;
    n /= 128;
    if (n) byte |= 128;
    out += char(byte);
  } while (n);
  return out;
}

std::string Utf8(const std::string& s) {
  return std::string{char(s.size() >> 8), char(s.size() & 0xff)} + s;
}

bool MqttRead(int fd, std::string& packet, unsigned char& type) {
  unsigned char header;
  if (!ReadAll(fd, &header, 1)) return false;
  type = header >> 4;
  size_t length = 0, shift = 0;
  unsigned char byte;
  do {
    if (!ReadAll(fd, &byte, 1)) return false;
    length |= size_t(byte & 127) << shift;
    shift += 7;
  } while (byte & 128);
  packet.resize(length);
  return ReadAll(fd, packet.data(), length);
}

int MqttConnect(uint16_t port, const std::string& id, const std::string& subscribe) {
  const int fd = ConnectTcp(port);
  if (fd < 0) return -1;
  const std::string body = Utf8("MQTT") + char(4) + char(2) + char(0) + char(60) + Utf8(id);
  const std::string connect = char(0x10) + Remaining(body.size()) + body;
  WriteAll(fd, connect.data(), connect.size());
  std::string packet;
  unsigned char type;
  if (!MqttRead(fd, packet, type) || type != 2) return -1;
  const std::string sub = std::string{0, 1} + Utf8(subscribe) + char(0);
  const std::string frame = char(0x82) + Remaining(sub.size()) + sub;
  WriteAll(fd, frame.data(), frame.size());
  if (!MqttRead(fd, packet, type) || type != 9) return -1;
  return fd;
}

std::string MqttPublish(const std::string& topic, size_t totalBytes) {
  const std::string head = Utf8(topic);
  const size_t payload = totalBytes > head.size() + 2 ? totalBytes - head.size() - 2 : 1;
  const std::string body = head + std::string(payload, 'p');
  return char(0x30) + Remaining(body.size()) + body;
}

std::vector<double> RunMosquitto(int a, int b, int samples) {
  std::vector<double> rtts;
  const std::string toB = MqttPublish("tarn/a2b", 100), toA = MqttPublish("tarn/b2a", 100);
  std::thread echo([&] {
    std::string packet;
    unsigned char type;
    for (int i = 0; i < samples; ++i) {
      if (!MqttRead(b, packet, type)) return;
      WriteAll(b, toA.data(), toA.size());
    }
  });
  std::string packet;
  unsigned char type;
  for (int i = 0; i < samples; ++i) {
    const auto t0 = Clock::now();
    WriteAll(a, toB.data(), toB.size());
    if (!MqttRead(a, packet, type)) break;
    rtts.push_back(Micros(Clock::now() - t0));
  }
  echo.join();
  return rtts;
}

// ---- pair mode: tarn-server with a minimal blocking WebSocket client (as lean as the MQTT one)

struct LeanWs {
  int fd = -1;

  bool Open(uint16_t port, const char* path = "/game", const char* source = nullptr) {
    fd = ConnectTcp(port, source);
    if (fd < 0) return false;
    const std::string request =
        std::string("GET ") + path +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    WriteAll(fd, request.data(), request.size());
    std::string response;
    char c;
    while (response.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1) response += c;
    return response.rfind("HTTP/1.1 101", 0) == 0;
  }
  // A masked text frame, as a client must send (a zero mask keeps the payload as it is).
  void Say(const std::string& text) {
    std::string frame;
    frame += char(0x81);
    if (text.size() < 126) {
      frame += char(0x80 | text.size());
    } else {
      frame += char(0x80 | 126);
      frame += char(text.size() >> 8);
      frame += char(text.size() & 0xff);
    }
    frame.append(4, '\0');
    frame += text;
    WriteAll(fd, frame.data(), frame.size());
  }
  // The next text frame; control frames are answered (ping) or skipped.
  std::string Read() {
    while (true) {
      unsigned char head[2];
      if (!ReadAll(fd, head, 2)) return {};
      size_t length = head[1] & 127;
      if (length == 126) {
        unsigned char ext[2];
        ReadAll(fd, ext, 2);
        length = (size_t(ext[0]) << 8) | ext[1];
      } else if (length == 127) {
        unsigned char ext[8];
        ReadAll(fd, ext, 8);
        length = 0;
        for (unsigned char byte : ext) length = (length << 8) | byte;
      }
      std::string payload(length, '\0');
      ReadAll(fd, payload.data(), length);
      const int opcode = head[0] & 15;
      if (opcode == 1) return payload;
      if (opcode == 9) {  // ping: answer with a masked pong
        std::string pong{char(0x8a), char(0x80 | payload.size())};
        pong.append(4, '\0');
        pong += payload;
        WriteAll(fd, pong.data(), pong.size());
      }
      if (opcode == 8) return {};
    }
  }
  std::string ReadUntil(const std::string& type) {
    while (true) {
      std::string text = Read();
      if (text.empty() || text.find("\"t\":\"" + type + "\"") != std::string::npos) return text;
    }
  }
  // An abortive close: no TIME_WAIT left behind by a connection made thousands of times.
  void Reset() {
    linger off{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    close(fd);
    fd = -1;
  }
  ~LeanWs() {
    if (fd >= 0) close(fd);
  }
};

// A call of the game's match as a device sends it.
std::string MatchCall(int view, const char* method, const char* args = "") {
  return std::string(R"({"t":"rpc","view":)") + std::to_string(view) + R"(,"method":")" + method +
         R"(","args":[)" + args + "]}";
}

// Each side shuttles one piece between two points of its own board, forever legal.
std::string ShuttleMove(int view, int64_t turn) {
  return MatchCall(
      view, "PlayerChaalEnd",
      turn % 2 ? R"(4,"Vertex_17-21","Vertex_12-26")" : R"(0,"Vertex_12-26","Vertex_17-21")");
}

// A in room 10000 with its player object, B joined with its own, the match started with A to
// move on the whole board.
struct TarnPair {
  LeanWs a, b;
  int64_t turn = 0;

  bool Meet(uint16_t port) {
    if (!a.Open(port) || !b.Open(port)) {
      std::fprintf(stderr, "load: no WebSocket upgrade from tarn-server\n");
      return false;
    }
    const std::string hello = R"({"t":"hello","appVersion":"bench","revision":1})";
    a.Say(hello);
    a.ReadUntil("welcome");
    b.Say(hello);
    b.ReadUntil("welcome");
    a.Say(R"({"t":"setProps","props":{"id":"bench-a"}})");
    b.Say(R"({"t":"setProps","props":{"id":"bench-b"}})");
    a.Say(R"({"t":"createRoom","name":"10000","visible":false})");
    a.ReadUntil("joined");
    a.Say(R"({"t":"instantiate","view":1001,"template":"OnLinePlayer"})");
    b.Say(R"({"t":"joinRoom","name":"10000"})");
    b.ReadUntil("joined");
    b.Say(R"({"t":"instantiate","view":2001,"template":"OnLinePlayer"})");
    a.ReadUntil("objectCreated");
    a.Say(MatchCall(1001, "TimeOverAndStartGameRPC", R"("bench-a",0)"));
    return !b.ReadUntil("rpc").empty();
  }

  // Round trips of A's move, answered by B with a room call; then, untimed, A's turn end and
  // B's move and turn end, so that every move is one the rules allow.
  std::vector<double> Run(int samples) {
    std::vector<double> rtts;
    const std::string echo = MatchCall(2001, "HideButtonRPC");
    const std::string endA = MatchCall(1001, "PlayerTurmEnd");
    const std::string endB = MatchCall(2001, "PlayerTurmEnd");
    const int64_t first = turn;
    std::thread peer([&] {
      for (int64_t t = first; t < first + samples; ++t) {
        if (b.Read().empty()) return;  // A's move
        b.Say(echo);
        if (b.Read().empty()) return;  // A's turn end
        b.Say(ShuttleMove(2001, t));
        b.Say(endB);
      }
    });
    for (int i = 0; i < samples; ++i, ++turn) {
      const auto t0 = Clock::now();
      a.Say(ShuttleMove(1001, turn));
      const std::string answer = a.Read();
      if (answer.find(R"("method":"HideButtonRPC")") == std::string::npos) {
        std::fprintf(stderr, "load: the move was not relayed: %s\n", answer.c_str());
        break;
      }
      rtts.push_back(Micros(Clock::now() - t0));
      a.Say(endA);
      if (a.Read().empty() || a.Read().empty()) break;  // B's move and turn end
    }
    peer.join();
    return rtts;
  }
};

int PairMode(const Options& o) {
  // Floor.
  TrivialRelay relay;
  relay.Start();
  const int fa = ConnectTcp(relay.port), fb = ConnectTcp(relay.port);
  // Peer.
  Child mosquitto;
  const uint16_t mqttPort = FreePort();
  char pattern[] = "/tmp/tarn-mosquitto-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::ofstream(dir + "/m.conf") << "listener " << mqttPort << " 127.0.0.1\n"
                                 << "allow_anonymous true\nset_tcp_nodelay true\n"
                                 << "persistence false\nlog_dest none\n";
  mosquitto.pid = Spawn({o.mosquitto, "-c", dir + "/m.conf"});
  const int mb = MqttConnect(mqttPort, "load-b", "tarn/a2b");
  const int ma = MqttConnect(mqttPort, "load-a", "tarn/b2a");
  // Ours, with the referee and without it.
  TarnServer server, bare;
  const std::vector<std::string> fast = {"--rate", "1000000", "--rate-burst", "1000000"};
  std::vector<std::string> bareFlags = fast;
  bareFlags.insert(bareFlags.end(), {"--referee", "off"});
  if (fa < 0 || fb < 0 || ma < 0 || mb < 0 || !server.Start(o, fast) || !bare.Start(o, bareFlags)) {
    std::fprintf(stderr, "load: could not start the relays\n");
    return 1;
  }
  TarnPair refereed, plain;
  if (!refereed.Meet(server.port) || !plain.Meet(bare.port)) return 1;

  // Warm up, then interleave rounds so that all of them see the same machine.
  RunFloor(relay, fa, fb, 1000);
  RunMosquitto(ma, mb, 1000);
  refereed.Run(1000);
  plain.Run(1000);
  std::vector<double> floor, peer, ours, off;
  const int rounds = 5, per = std::max(1, o.samples / rounds);
  for (int r = 0; r < rounds; ++r) {
    auto f = RunFloor(relay, fa, fb, per);
    auto m = RunMosquitto(ma, mb, per);
    auto t = refereed.Run(per);
    auto u = plain.Run(per);
    floor.insert(floor.end(), f.begin(), f.end());
    peer.insert(peer.end(), m.begin(), m.end());
    ours.insert(ours.end(), t.begin(), t.end());
    off.insert(off.end(), u.begin(), u.end());
  }
  const Summary sf = Summarize(floor), sm = Summarize(peer), st = Summarize(ours),
                su = Summarize(off);
  std::printf("relayed round trip of 100-byte messages, %zu samples each (microseconds)\n",
              st.count);
  std::printf("%-26s %8s %8s %8s\n", "", "p50", "p99", "max");
  std::printf("%-26s %8.1f %8.1f %8.1f\n", "floor (TCP relay)", sf.p50, sf.p99, sf.max);
  std::printf("%-26s %8.1f %8.1f %8.1f\n", "mosquitto (QoS 0)", sm.p50, sm.p99, sm.max);
  std::printf("%-26s %8.1f %8.1f %8.1f\n", "tarn-server", st.p50, st.p99, st.max);
  std::printf("%-26s %8.1f %8.1f %8.1f\n", "tarn-server, referee off", su.p50, su.p99, su.max);
  std::printf("tarn / floor: p50 %.2fx, p99 %.2fx; tarn / mosquitto: p50 %.2fx, p99 %.2fx\n",
              st.p50 / sf.p50, st.p99 / sf.p99, st.p50 / sm.p50, st.p99 / sm.p99);
  std::printf("referee on / off: p50 %.2fx, p99 %.2fx\n", st.p50 / su.p50, st.p99 / su.p99);
  shutdown(fa, SHUT_RDWR);
  close(fa);
  close(fb);
  close(ma);
  close(mb);
  mosquitto.Stop();
  std::filesystem::remove_all(dir);
  return 0;
}

// ---- rooms mode: thousands of rooms on async clients

struct Stats {
  std::mutex mutex;
  std::vector<double> rtts;
  std::string firstRefusal;  // the first error frame the server sent, for the report
  std::string firstFailure;  // the first connection that failed: where and why
  std::atomic<int64_t> lost{0};
  std::atomic<int64_t> errors{0};
  std::atomic<int> ready{0};
  std::atomic<int> greeted{0};
  std::atomic<int> redirects{0};  // guests sent on to the room's node
};

class Peer {
 public:
  using OnFrame = std::function<void(const std::string&)>;
  Peer(asio::strand<asio::io_context::executor_type> strand) : ws_(strand) {}

  // source: the loopback address to connect from (127.0.0.x), so that 20,000 connections to
  // one port do not run out of source ports.
  void Start(uint16_t port, int source, OnFrame onFrame, std::function<void()> onOpen,
             std::function<void(const char* during, beast::error_code)> onError,
             const char* path = "/game") {
    onFrame_ = std::move(onFrame);
    onError_ = std::move(onError);
    auto& socket = beast::get_lowest_layer(ws_).socket();
    beast::error_code bindError;
    socket.open(tcp::v4(), bindError);
    socket.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0." + std::to_string(source)), 0),
                bindError);
    beast::get_lowest_layer(ws_).expires_after(20s);
    beast::get_lowest_layer(ws_).async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), port),
        [this, path, onOpen = std::move(onOpen)](beast::error_code ec) {
          if (ec) return onError_("connect", ec);
          beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true));
          beast::get_lowest_layer(ws_).expires_never();
          ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
          ws_.async_handshake("127.0.0.1", path, [this, onOpen](beast::error_code hec) {
            if (hec) return onError_("handshake", hec);
            ws_.text(true);
            onOpen();
            Read();
          });
        });
  }

  void Send(std::string text) {
    queue_.push_back(std::move(text));
    if (queue_.size() == 1) Write();
  }

  // An abortive close: no TIME_WAIT left behind for the next run.
  void Close() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(asio::socket_base::linger(true, 0), ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  void Read() {
    ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
      if (ec) {
        if (ec != asio::error::operation_aborted && !closing_) onError_("read", ec);
        return;
      }
      const std::string text = beast::buffers_to_string(buffer_.data());
      buffer_.consume(buffer_.size());
      onFrame_(text);
      Read();
    });
  }
  void Write() {
    ws_.async_write(asio::buffer(queue_.front()), [this](beast::error_code ec, std::size_t) {
      if (ec) {
        if (ec != asio::error::operation_aborted && !closing_) onError_("write", ec);
        return;
      }
      queue_.pop_front();
      if (!queue_.empty()) Write();
    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  OnFrame onFrame_;
  std::function<void(const char*, beast::error_code)> onError_;

 public:
  bool closing_ = false;
};

// One room: A creates it and its player object, B joins; then every second A calls B and B
// answers, and A times the round trip. In a cluster B may come through another node, which sends
// it on to the room's.
class Room {
 public:
  Room(asio::io_context& io, int index, Stats& stats)
      : strand_(asio::make_strand(io)),
        a_(strand_),
        b_(std::make_unique<Peer>(strand_)),
        timer_(strand_),
        index_(index),
        stats_(stats) {}

  void Start(uint16_t port, std::function<void()> onReady) {
    Start(port, port, std::move(onReady));
  }

  void Start(uint16_t hostPort, uint16_t guestPort, std::function<void()> onReady) {
    onReady_ = std::move(onReady);
    a_.Start(
        hostPort, Source(), [this](const std::string& f) { OnA(f); }, [this] { a_.Send(kHello); },
        Failer());
    StartB(guestPort);
  }

  void Stop() {
    asio::post(strand_, [this] {
      stopped_ = true;
      a_.closing_ = b_->closing_ = true;
      timer_.cancel();
      a_.Close();
      b_->Close();
    });
  }

  void Refused(const std::string& frame) {
    stats_.errors++;
    std::lock_guard lock(stats_.mutex);
    if (stats_.firstRefusal.empty()) stats_.firstRefusal = frame;
  }

  // The first argument of a relayed call: its sequence number.
  static int64_t SequenceOf(const std::string& frame) {
    const auto at = frame.find(R"("args":[)");
    return at == std::string::npos ? -1 : std::strtoll(frame.c_str() + at + 8, nullptr, 10);
  }

 private:
  void OnA(const std::string& f) {
    if (f.find(R"("t":"welcome")") != std::string::npos) {
      stats_.greeted++;
      a_.Send(R"({"t":"createRoom","name":")" + std::to_string(10000 + index_) +
              R"(","visible":false})");
    } else if (f.find(R"("t":"joined")") != std::string::npos) {
      a_.Send(R"({"t":"instantiate","view":1001,"template":"OnLinePlayer"})");
      aJoined_ = true;
      MaybeJoinB();
    } else if (f.find(R"("t":"rpc")") != std::string::npos) {
      auto it = outstanding_.find(SequenceOf(f));
      if (it != outstanding_.end()) {
        const double rtt = Micros(Clock::now() - it->second);
        outstanding_.erase(it);
        std::lock_guard lock(stats_.mutex);
        stats_.rtts.push_back(rtt);
      }
    } else if (f.find(R"("t":"error")") != std::string::npos ||
               f.find(R"("t":"joinFailed")") != std::string::npos ||
               f.find(R"("t":"bye")") != std::string::npos) {
      Refused(f);
    }
  }
  static constexpr const char* kHello = R"({"t":"hello","appVersion":"bench","revision":2})";

  int Source() const { return 2 + index_ % 8; }

  std::function<void(const char*, beast::error_code)> Failer() {
    return [this](const char* during, beast::error_code ec) {
      if (failed_) return;
      failed_ = true;
      stats_.errors++;
      std::lock_guard lock(stats_.mutex);
      if (stats_.firstFailure.empty())
        stats_.firstFailure = std::string(during) + ": " + ec.message();
    };
  }

  void StartB(uint16_t port) {
    b_->Start(
        port, Source(), [this](const std::string& f) { OnB(f); }, [this] { b_->Send(kHello); },
        Failer());
  }

  // B follows the redirect to the room's node, as the game's client does.
  void Redirected(const std::string& f) {
    const auto url = f.find(R"("url":"ws://)");
    const auto colon = url == std::string::npos ? url : f.find(':', url + 13);
    if (colon == std::string::npos) return Refused(f);
    stats_.redirects++;
    redirected_ = true;
    b_->closing_ = true;
    b_->Close();
    retired_.push_back(std::move(b_));  // its cancelled handlers still run
    b_ = std::make_unique<Peer>(strand_);
    StartB(uint16_t(std::strtol(f.c_str() + colon + 1, nullptr, 10)));
  }

  void OnB(const std::string& f) {
    if (f.find(R"("t":"welcome")") != std::string::npos) {
      if (!redirected_) stats_.greeted++;
      bGreeted_ = true;
      if (redirected_) return b_->Send(JoinFrame());
      MaybeJoinB();
    } else if (f.find(R"("t":"redirect")") != std::string::npos) {
      Redirected(f);
    } else if (f.find(R"("t":"joined")") != std::string::npos) {
      stats_.ready++;
      if (onReady_) onReady_();
    } else if (f.find(R"("t":"rpc")") != std::string::npos) {
      b_->Send(CallFrame("HideButtonRPC", 1001, SequenceOf(f)));
    } else if (f.find(R"("t":"error")") != std::string::npos ||
               f.find(R"("t":"joinFailed")") != std::string::npos ||
               f.find(R"("t":"bye")") != std::string::npos) {
      Refused(f);
    }
  }
  std::string JoinFrame() const {
    return R"({"t":"joinRoom","name":")" + std::to_string(10000 + index_) + "\"}";
  }
  void MaybeJoinB() {
    if (aJoined_ && bGreeted_ && !bJoinSent_) {
      bJoinSent_ = true;
      b_->Send(JoinFrame());
    }
  }

 public:
  // Starts the once-a-second move at a random phase.
  void Play(std::chrono::milliseconds phase) {
    asio::post(strand_, [this, phase] {
      timer_.expires_after(phase);
      timer_.async_wait([this](beast::error_code ec) { Tick(ec); });
    });
  }

 private:
  void Tick(beast::error_code ec) {
    if (ec || stopped_) return;
    if (failed_) return;  // counted once when it failed
    const auto now = Clock::now();
    // A call without an answer after 5 s counts as lost.
    for (auto it = outstanding_.begin(); it != outstanding_.end();) {
      if (now - it->second < 5s) break;
      stats_.errors++;
      stats_.lost++;
      it = outstanding_.erase(it);
    }
    outstanding_[++sequence_] = now;
    a_.Send(CallFrame("RPC_GameModeUpdate", 1001, sequence_));
    timer_.expires_after(1s);
    timer_.async_wait([this](beast::error_code e) { Tick(e); });
  }

  asio::strand<asio::io_context::executor_type> strand_;
  Peer a_;
  std::unique_ptr<Peer> b_;
  std::vector<std::unique_ptr<Peer>> retired_;  // B's connection before a redirect
  asio::steady_timer timer_;
  const int index_;
  Stats& stats_;
  std::function<void()> onReady_;
  bool aJoined_ = false, bGreeted_ = false, bJoinSent_ = false, failed_ = false, stopped_ = false;
  bool redirected_ = false;
  int64_t sequence_ = 0;
  std::map<int64_t, Clock::time_point> outstanding_;
};

int RoomsMode(const Options& o) {
  TarnServer server;
  if (!server.Start(o, {"--max-connections", "100000", "--max-connections-per-host", "100000"})) {
    std::fprintf(stderr, "load: could not start tarn-server\n");
    return 1;
  }
  std::this_thread::sleep_for(200ms);
  const long rssEmpty = server.RssKiB();
  asio::io_context io;
  auto work = asio::make_work_guard(io);
  std::vector<std::thread> pool;
  for (int i = 0; i < o.threads; ++i) pool.emplace_back([&io] { io.run(); });

  Stats stats;
  std::vector<std::unique_ptr<Room>> rooms;
  for (int i = 0; i < o.rooms; ++i) rooms.push_back(std::make_unique<Room>(io, i, stats));
  // At most 200 rooms setting up at once.
  std::atomic<int> next{0};
  std::function<void()> launch = [&] {
    const int i = next.fetch_add(1);
    if (i < o.rooms) rooms[size_t(i)]->Start(server.port, launch);
  };
  const auto setupStart = Clock::now();
  for (int i = 0; i < std::min(200, o.rooms); ++i) launch();
  while (stats.ready + stats.errors < o.rooms && Clock::now() - setupStart < 120s)
    std::this_thread::sleep_for(50ms);
  const double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
  std::this_thread::sleep_for(1s);
  const long rssIdle = server.RssKiB();
  const int connections = 2 * o.rooms;

  std::mt19937 random(7);
  for (auto& room : rooms)
    room->Play(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 999)(random)));
  std::this_thread::sleep_for(2s);  // every room has started its beat
  {
    std::lock_guard lock(stats.mutex);
    stats.rtts.clear();
  }
  const int64_t errorsBefore = stats.errors, lostBefore = stats.lost;
  const double cpuStart = server.CpuSeconds();
  const auto start = Clock::now();
  long rssPeak = 0;
  while (Clock::now() - start < std::chrono::seconds(o.seconds)) {
    std::this_thread::sleep_for(500ms);
    rssPeak = std::max(rssPeak, server.RssKiB());
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = server.CpuSeconds() - cpuStart;
  std::vector<double> rtts;
  {
    std::lock_guard lock(stats.mutex);
    rtts = stats.rtts;
  }
  const Summary s = Summarize(rtts);
  const std::string drops = server.Drops();
  // Counted before the rooms stop: closing a connection cancels what it was writing.
  const int64_t errorsMeasuring = stats.errors - errorsBefore, lost = stats.lost - lostBefore;
  for (auto& room : rooms) room->Stop();
  std::this_thread::sleep_for(300ms);
  work.reset();
  io.stop();
  for (auto& t : pool) t.join();

  std::printf("%d rooms (%d connections), set up in %.1f s, measured %.0f s\n", o.rooms,
              connections, setupSeconds, elapsed);
  std::printf("relay round trip: %zu samples, p50 %.0f us, p99 %.0f us, max %.0f us\n", s.count,
              s.p50, s.p99, s.max);
  std::printf(
      "errors (failed set-ups, lost calls, refusals): %lld during set-up, %lld while "
      "measuring\n",
      (long long)errorsBefore, (long long)errorsMeasuring);
  std::printf("calls lost (no answer in 5 s) while measuring: %lld%s%s\n", (long long)lost,
              stats.firstRefusal.empty() ? "" : "; first refusal: ", stats.firstRefusal.c_str());
  if (!stats.firstFailure.empty())
    std::printf("first failed connection: %s\n", stats.firstFailure.c_str());
  std::printf("server's drops and errors: %s\n", drops.c_str());
  std::printf(
      "server: CPU %.1f%% of one core, RSS %ld KiB empty, %ld KiB with all connected "
      "(%.1f KiB per connection), %ld KiB peak while relaying\n",
      100.0 * cpu / elapsed, rssEmpty, rssIdle, double(rssIdle - rssEmpty) / connections, rssPeak);
  return 0;
}

// ---- cluster mode: nodes sharing one Redis, rooms from several load processes

// One process's share of the rooms (started by cluster mode): rooms[first, first + rooms), each
// made on node index % n and joined through node (index + 1) % n. Sets them up, says so in
// OUT.ready, waits for OUT.go, plays for the warm-up and the measured seconds, and writes what it
// measured to OUT: a line of counts, then one round trip (microseconds) a line.
int RoomsWorkerMode(const Options& o) {
  if (o.ports.empty() || o.out.empty()) return 2;
  asio::io_context io;
  auto work = asio::make_work_guard(io);
  std::vector<std::thread> pool;
  for (int i = 0; i < o.threads; ++i) pool.emplace_back([&io] { io.run(); });
  Stats stats;
  std::vector<std::unique_ptr<Room>> rooms;
  for (int i = 0; i < o.rooms; ++i) rooms.push_back(std::make_unique<Room>(io, o.first + i, stats));
  const size_t n = o.ports.size();
  std::atomic<int> next{0};
  std::function<void()> launch = [&] {
    const int i = next.fetch_add(1);
    if (i >= o.rooms) return;
    const size_t index = size_t(o.first + i);
    rooms[size_t(i)]->Start(o.ports[index % n], o.ports[(index + (o.cross ? 1 : 0)) % n], launch);
  };
  for (int i = 0; i < std::min(200, o.rooms); ++i) launch();
  const auto setupStart = Clock::now();
  while (stats.ready + stats.errors < o.rooms && Clock::now() - setupStart < 300s)
    std::this_thread::sleep_for(50ms);
  std::ofstream(o.out + ".ready") << stats.ready << "\n";
  while (!std::filesystem::exists(o.out + ".go") && Clock::now() - setupStart < 900s)
    std::this_thread::sleep_for(20ms);
  std::mt19937 random(uint32_t(7 + o.first));
  for (auto& room : rooms)
    room->Play(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 999)(random)));
  std::this_thread::sleep_for(2s);  // warm-up: every room has started its beat
  {
    std::lock_guard lock(stats.mutex);
    stats.rtts.clear();
  }
  const int64_t errorsBefore = stats.errors, lostBefore = stats.lost;
  std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  std::vector<double> rtts;
  {
    std::lock_guard lock(stats.mutex);
    rtts = stats.rtts;
  }
  const int64_t errorsMeasuring = stats.errors - errorsBefore, lost = stats.lost - lostBefore;
  for (auto& room : rooms) room->Stop();
  std::this_thread::sleep_for(300ms);
  work.reset();
  io.stop();
  for (auto& t : pool) t.join();
  std::ofstream result(o.out + ".tmp");
  result << stats.ready << " " << errorsBefore << " " << errorsMeasuring << " " << lost << " "
         << stats.redirects << "\n";
  for (double rtt : rtts) result << rtt << "\n";
  result.close();
  std::filesystem::rename(o.out + ".tmp", o.out);
  if (!stats.firstFailure.empty() || !stats.firstRefusal.empty())
    std::fprintf(stderr, "worker %d: first failure: %s; first refusal: %s\n", o.first,
                 stats.firstFailure.c_str(), stats.firstRefusal.c_str());
  return 0;
}

// Chat users that invite a friend every second, the friend on another node (when there is
// one): the time from the sender's private message to its arrival, measured in this process.
class Invitations {
 public:
  Invitations(asio::io_context& io, const std::vector<uint16_t>& ports, int pairs)
      : strand_(asio::make_strand(io)), timer_(strand_) {
    for (int k = 0; k < pairs; ++k) {
      senders_.push_back(std::make_unique<Peer>(strand_));
      receivers_.push_back(std::make_unique<Peer>(strand_));
      const auto hello = [](const std::string& user) {
        return R"({"t":"hello","appId":"bench","appVersion":"1.1","region":"","userId":")" + user +
               R"(","secret":")" + std::string(64, 'a') + R"(","revision":2})";
      };
      const std::string from = Sender(k), to = Receiver(k);
      const auto fail = [this](const char*, beast::error_code) { errors_++; };
      Peer& sender = *senders_.back();
      Peer& receiver = *receivers_.back();
      sender.Start(
          ports[size_t(k) % ports.size()], 2 + k % 8, [this](const std::string& f) { OnSender(f); },
          [&sender, hello, from] { sender.Send(hello(from)); }, fail, "/chat");
      receiver.Start(
          ports[size_t(k + 1) % ports.size()], 2 + k % 8,
          [this, k](const std::string& f) { OnReceiver(k, f); },
          [&receiver, hello, to] { receiver.Send(hello(to)); }, fail, "/chat");
    }
  }
  int Welcomed() const { return welcomed_; }
  int Errors() const { return errors_; }

  void Play() {
    asio::post(strand_, [this] { Tick({}); });
  }
  // The delivery times since the last call, in microseconds.
  std::vector<double> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(latencies_, {});
  }
  void Stop() {
    asio::post(strand_, [this] {
      stopped_ = true;
      timer_.cancel();
      for (auto& peer : senders_) peer->closing_ = true, peer->Close();
      for (auto& peer : receivers_) peer->closing_ = true, peer->Close();
    });
  }

 private:
  static std::string Sender(int k) { return "bench" + std::to_string(100000 + k); }
  static std::string Receiver(int k) { return "guest" + std::to_string(100000 + k); }

  void OnSender(const std::string& f) {
    if (f.find(R"("t":"welcome")") != std::string::npos) welcomed_++;
    if (f.find(R"("t":"error")") != std::string::npos) errors_++;
  }
  void OnReceiver(int k, const std::string& f) {
    if (f.find(R"("t":"welcome")") != std::string::npos) return void(welcomed_++);
    if (f.find(R"("t":"error")") != std::string::npos) return void(errors_++);
    const auto at = f.find(R"("message":")");
    if (f.find(R"("t":"private")") == std::string::npos || at == std::string::npos) return;
    const int64_t sequence = std::strtoll(f.c_str() + at + 11, nullptr, 10);
    auto it = sent_.find({k, sequence});
    if (it == sent_.end()) return;
    std::lock_guard lock(mutex_);
    latencies_.push_back(Micros(Clock::now() - it->second));
    sent_.erase(it);
  }
  // One sender a tick, each once a second: no burst queues the invitations behind each other.
  void Tick(beast::error_code ec) {
    if (ec || stopped_ || senders_.empty()) return;
    const size_t k = next_++ % senders_.size();
    if (k == 0) ++sequence_;
    sent_[{int(k), sequence_}] = Clock::now();
    senders_[k]->Send(R"({"t":"private","to":")" + Receiver(int(k)) + R"(","message":")" +
                      std::to_string(sequence_) + R"("})");
    // What was not delivered in 5 s counts as lost.
    for (auto it = sent_.begin(); it != sent_.end();)
      it = Clock::now() - it->second > 5s ? (errors_++, sent_.erase(it)) : std::next(it);
    timer_.expires_after(std::chrono::microseconds(1000000 / senders_.size()));
    timer_.async_wait([this](beast::error_code e) { Tick(e); });
  }

  asio::strand<asio::io_context::executor_type> strand_;
  asio::steady_timer timer_;
  std::vector<std::unique_ptr<Peer>> senders_, receivers_;
  std::map<std::pair<int, int64_t>, Clock::time_point> sent_;
  std::mutex mutex_;
  std::vector<double> latencies_;
  std::atomic<int> welcomed_{0}, errors_{0};
  int64_t sequence_ = 0;
  size_t next_ = 0;
  bool stopped_ = false;
};

// Redis's answer to one inline command ("INFO memory", "DBSIZE"), as text.
std::string AskRedis(uint16_t port, const std::string& command) {
  const int fd = ConnectTcp(port);
  if (fd < 0) return {};
  const std::string line = command + "\r\n";
  WriteAll(fd, line.data(), line.size());
  std::string reply;
  char buffer[4096];
  pollfd readable{fd, POLLIN, 0};
  while (poll(&readable, 1, 200) > 0) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, size_t(n));
  }
  close(fd);
  return reply;
}

// The bucket bound under which 99 % of the calls relayed between two readings were written.
double ServerP99(const std::vector<std::pair<double, double>>& before,
                 const std::vector<std::pair<double, double>>& after) {
  if (before.size() != after.size() || after.empty()) return -1;
  const double total = after.back().second - before.back().second;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i].second - before[i].second >= 0.99 * total) return after[i].first;
  return -1;
}

struct Phase {
  int nodes = 0;
  int connections = 0;
  Summary relay, invites;
  int64_t setupErrors = 0, errors = 0, lost = 0, inviteErrors = 0, redirects = 0;
  std::vector<double> nodeCpu;  // % of one core each
  std::vector<double> nodeP99;  // seconds, the bound of the server's own histogram bucket
  double redisCpu = 0;
  double idleKiBPerConnection = 0;
  int64_t redisBytes = 0, redisKeys = 0;
  bool ok = false;
};

// One run of the cluster with nodes nodes; 0 or -N: one or N separate servers without Redis,
// each room and its players on one of them.
Phase RunClusterPhase(const Options& o, int count) {
  Phase phase;
  phase.nodes = count;
  const int nodes = std::max(0, count);
  char pattern[] = "/tmp/tarn-cluster-load-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  Child redis;
  const uint16_t redisPort = FreePort();
  if (nodes > 0) {
    redis.pid =
        Spawn({o.redisServer, "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--dir",
               dir, "--appendonly", "yes", "--appendfsync", "everysec", "--save", "",
               "--maxclients", "1000", "--loglevel", "warning", "--logfile", dir + "/redis.log"});
    std::this_thread::sleep_for(300ms);
  }
  std::vector<std::unique_ptr<TarnServer>> servers;
  for (int i = 0; i < std::max(1, std::abs(count)); ++i) {
    const uint16_t port = FreePort();
    std::vector<std::string> flags = {"--port",
                                      std::to_string(port),
                                      "--max-connections",
                                      "100000",
                                      "--max-connections-per-host",
                                      "100000",
                                      "--claims-per-host-per-minute",
                                      "1000000",
                                      "--join-misses-per-connection",
                                      "1000000",
                                      "--join-misses-per-host",
                                      "1000000"};
    if (nodes > 0)
      flags.insert(flags.end(), {"--redis", "redis://127.0.0.1:" + std::to_string(redisPort),
                                 "--node-url", "ws://127.0.0.1:" + std::to_string(port)});
    servers.push_back(std::make_unique<TarnServer>());
    if (!servers.back()->Start(o, flags)) return phase;
  }
  const auto upBy = Clock::now() + 10s;
  for (auto& server : servers)
    while (nodes > 0 && server->Metric("tarn_cluster_up") != 1 && Clock::now() < upBy)
      std::this_thread::sleep_for(50ms);
  std::vector<uint16_t> ports;
  long rssEmpty = 0;
  for (auto& server : servers) {
    ports.push_back(server->port);
    rssEmpty += server->RssKiB();
  }
  std::string portList;
  for (uint16_t port : ports) portList += (portList.empty() ? "" : ",") + std::to_string(port);

  std::vector<std::unique_ptr<Child>> workers;
  for (int w = 0, first = 0; w < o.workers; ++w) {
    const int share = o.rooms / o.workers + (w < o.rooms % o.workers ? 1 : 0);
    workers.push_back(std::make_unique<Child>());
    workers.back()->pid =
        Spawn({"/proc/self/exe", "rooms-worker", "--ports", portList, "--rooms",
               std::to_string(share), "--first", std::to_string(first), "--seconds",
               std::to_string(o.seconds), "--threads", std::to_string(o.threads), "--cross",
               nodes > 0 ? "1" : "0", "--out", dir + "/worker" + std::to_string(w)});
    first += share;
  }
  const auto readyBy = Clock::now() + 300s;
  for (int w = 0; w < o.workers; ++w)
    while (!std::filesystem::exists(dir + "/worker" + std::to_string(w) + ".ready") &&
           Clock::now() < readyBy)
      std::this_thread::sleep_for(50ms);
  asio::io_context io;
  auto work = asio::make_work_guard(io);
  std::thread ioThread([&io] { io.run(); });
  // Without Redis the invitations stay on one server.
  Invitations invitations(io, nodes > 0 ? ports : std::vector<uint16_t>{ports[0]}, o.invites);
  const auto welcomedBy = Clock::now() + 30s;
  while (invitations.Welcomed() < 2 * o.invites && Clock::now() < welcomedBy)
    std::this_thread::sleep_for(20ms);
  std::this_thread::sleep_for(1s);
  long rssIdle = 0;
  for (auto& server : servers) rssIdle += server->RssKiB();
  phase.connections = 2 * o.rooms + 2 * o.invites;
  phase.idleKiBPerConnection = double(rssIdle - rssEmpty) / phase.connections;

  std::ofstream(dir + "/go").close();
  for (int w = 0; w < o.workers; ++w)
    std::filesystem::copy_file(dir + "/go", dir + "/worker" + std::to_string(w) + ".go");
  invitations.Play();
  std::this_thread::sleep_for(2s);  // the workers' warm-up
  invitations.Take();
  std::vector<double> cpuStart;
  std::vector<std::vector<std::pair<double, double>>> bucketsStart;
  for (auto& server : servers) {
    cpuStart.push_back(server->CpuSeconds());
    bucketsStart.push_back(server->RelayBuckets());
  }
  const double redisStart = nodes > 0 ? CpuSecondsOf(redis.pid) : 0;
  if (nodes > 0) {  // read while every room is there
    const std::string memory = AskRedis(redisPort, "INFO memory");
    const auto at = memory.find("used_memory:");
    if (at != std::string::npos) phase.redisBytes = std::atoll(memory.c_str() + at + 12);
    const std::string keys = AskRedis(redisPort, "DBSIZE");
    if (keys.size() > 1) phase.redisKeys = std::atoll(keys.c_str() + 1);
  }
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  for (size_t i = 0; i < servers.size(); ++i) {
    phase.nodeCpu.push_back(100 * (servers[i]->CpuSeconds() - cpuStart[i]) / elapsed);
    phase.nodeP99.push_back(ServerP99(bucketsStart[i], servers[i]->RelayBuckets()));
  }
  if (nodes > 0) phase.redisCpu = 100 * (CpuSecondsOf(redis.pid) - redisStart) / elapsed;
  phase.invites = Summarize(invitations.Take());
  phase.inviteErrors = invitations.Errors();
  invitations.Stop();

  std::vector<double> rtts;
  int ready = 0;
  for (int w = 0; w < o.workers; ++w) {
    const std::string file = dir + "/worker" + std::to_string(w);
    const auto doneBy = Clock::now() + 60s;
    while (!std::filesystem::exists(file) && Clock::now() < doneBy)
      std::this_thread::sleep_for(50ms);
    std::ifstream in(file);
    int64_t workerReady = 0, setup = 0, measuring = 0, lost = 0, redirects = 0;
    in >> workerReady >> setup >> measuring >> lost >> redirects;
    ready += int(workerReady);
    phase.setupErrors += setup;
    phase.errors += measuring;
    phase.lost += lost;
    phase.redirects += redirects;
    for (double rtt; in >> rtt;) rtts.push_back(rtt);
  }
  phase.relay = Summarize(rtts);
  phase.ok = ready == o.rooms;
  std::string drops;
  for (auto& server : servers) drops += (drops.empty() ? "" : "; ") + server->Drops();
  std::printf("  server drops and errors: %s\n", drops.c_str());
  work.reset();
  io.stop();
  ioThread.join();
  for (auto& worker : workers) worker->Stop();
  servers.clear();
  redis.Stop();
  std::filesystem::remove_all(dir);
  return phase;
}

int ClusterMode(const Options& o) {
  std::printf(
      "cluster: %d rooms (one move pair a second each) from %d load processes, %d invitation "
      "pairs (one a second each), measured %d s per run\n",
      o.rooms, o.workers, o.invites, o.seconds);
  std::printf("%-6s %7s %9s %9s %7s %6s %10s %10s %9s %-24s %7s\n", "nodes", "conns", "relay p50",
              "relay p99", "errors", "lost", "invite p50", "invite p99", "KiB/conn",
              "CPU per node (%)", "Redis%");
  for (int nodes : o.nodeCounts) {
    const Phase p = RunClusterPhase(o, nodes);
    std::string cpu;
    double total = 0;
    for (double c : p.nodeCpu) {
      char part[16];
      std::snprintf(part, sizeof part, "%s%.0f", cpu.empty() ? "" : " ", c);
      cpu += part;
      total += c;
    }
    char sum[24];
    std::snprintf(sum, sizeof sum, " (sum %.0f)", total);
    cpu += sum;
    std::printf("%-6s %7d %7.0fus %7.0fus %7lld %6lld %8.0fus %8.0fus %9.1f %-24s %7.1f%s\n",
                (nodes <= 0 ? std::to_string(std::max(1, -nodes)) + " bare" : std::to_string(nodes))
                    .c_str(),
                p.connections, p.relay.p50, p.relay.p99, (long long)(p.errors + p.inviteErrors),
                (long long)p.lost, p.invites.p50, p.invites.p99, p.idleKiBPerConnection,
                cpu.c_str(), p.redisCpu, p.ok ? "" : "  (not every room was set up)");
    std::printf(
        "  set-up errors %lld, redirects %lld, relay samples %zu, invitations %zu; Redis holds "
        "%lld keys in %.1f MiB\n",
        (long long)p.setupErrors, (long long)p.redirects, p.relay.count, p.invites.count,
        (long long)p.redisKeys, double(p.redisBytes) / (1 << 20));
    std::string bounds;
    for (double bound : p.nodeP99)
      bounds += (bounds.empty() ? "" : ", ") + std::to_string(int(bound * 1e6)) + " us";
    std::printf("  each node's own relay p99 (read to written, histogram bucket): at most %s\n",
                bounds.c_str());
    std::fflush(stdout);
  }
  return 0;
}

// ---- guess mode: many connections guess the name of a hidden room

struct GuessStats {
  std::vector<int> names;  // every room name, in the order the guessers try them
  std::atomic<size_t> next{0};
  std::atomic<int64_t> answered{0};  // notFound (and any other answer that tells something)
  std::atomic<int64_t> refused{0};   // rateLimited
  std::atomic<int64_t> failed{0};    // connections that failed or were closed
  std::atomic<bool> found{false};
  std::mutex mutex;
  Clock::time_point foundAt{};
};

// One connection that sends a join by name every 40 ms (25 a second, under the default message
// rate of 30) and moves to the next name once the last one was answered.
class Guesser {
 public:
  Guesser(asio::io_context& io, GuessStats& stats)
      : strand_(asio::make_strand(io)), peer_(strand_), timer_(strand_), stats_(stats) {}

  void Start(uint16_t port, int source) {
    peer_.Start(
        port, source, [this](const std::string& f) { OnFrame(f); },
        [this] { peer_.Send(R"({"t":"hello","appVersion":"bench","revision":1})"); },
        [this](const char*, beast::error_code) {
          if (!stopped_) stats_.failed++;
          stopped_ = true;
        });
  }
  void Stop() {
    asio::post(strand_, [this] {
      stopped_ = true;
      peer_.closing_ = true;
      timer_.cancel();
      peer_.Close();
    });
  }

 private:
  void OnFrame(const std::string& f) {
    if (f.find(R"("t":"welcome")") != std::string::npos) return Tick({});
    if (f.find(R"("t":"joined")") != std::string::npos) {
      std::lock_guard lock(stats_.mutex);
      if (!stats_.found.exchange(true)) stats_.foundAt = Clock::now();
      return;
    }
    if (f.find(R"("t":"joinFailed")") == std::string::npos) return;
    waiting_ = false;
    if (f.find("rateLimited") != std::string::npos) {
      stats_.refused++;
    } else {
      stats_.answered++;
      name_ = 0;
    }
  }
  void Tick(beast::error_code ec) {
    if (ec || stopped_ || stats_.found) return;
    if (!waiting_) {
      if (name_ == 0) {
        const size_t i = stats_.next++;
        if (i >= stats_.names.size()) return;
        name_ = stats_.names[i];
      }
      waiting_ = true;
      peer_.Send(R"({"t":"joinRoom","name":")" + std::to_string(name_) + "\"}");
    }
    timer_.expires_after(40ms);
    timer_.async_wait([this](beast::error_code e) { Tick(e); });
  }

  asio::strand<asio::io_context::executor_type> strand_;
  Peer peer_;
  asio::steady_timer timer_;
  GuessStats& stats_;
  int name_ = 0;
  bool waiting_ = false;
  bool stopped_ = false;
};

int GuessMode(const Options& o) {
  TarnServer server;
  if (!server.Start(o, {"--max-connections", "100000"})) {
    std::fprintf(stderr, "load: could not start tarn-server\n");
    return 1;
  }
  GuessStats stats;
  for (int name = 10000; name <= 99998; ++name) stats.names.push_back(name);
  std::mt19937 random(7);
  std::shuffle(stats.names.begin(), stats.names.end(), random);
  // The friend's hidden room, from an address of its own.
  const int hidden = std::uniform_int_distribution<int>(10000, 99998)(random);
  LeanWs host;
  if (!host.Open(server.port, "/game", "127.0.0.1")) return 1;
  host.Say(R"({"t":"hello","appVersion":"bench","revision":1})");
  host.ReadUntil("welcome");
  host.Say(R"({"t":"createRoom","name":")" + std::to_string(hidden) + R"(","visible":false})");
  host.ReadUntil("joined");
  // The host answers the server's pings while it waits, as the game does.
  std::thread keeper([&host] {
    while (!host.Read().empty()) {
    }
  });
  const auto hiddenAt = std::find(stats.names.begin(), stats.names.end(), hidden);
  const size_t position = size_t(hiddenAt - stats.names.begin()) + 1;

  asio::io_context io;
  auto work = asio::make_work_guard(io);
  std::vector<std::thread> pool;
  for (int i = 0; i < o.threads; ++i) pool.emplace_back([&io] { io.run(); });
  std::vector<std::unique_ptr<Guesser>> guessers;
  for (int h = 0; h < o.hosts; ++h)
    for (int c = 0; c < o.connections; ++c) {
      guessers.push_back(std::make_unique<Guesser>(io, stats));
      guessers.back()->Start(server.port, 2 + h);
    }
  const auto start = Clock::now();
  const auto half = start + std::chrono::seconds(o.seconds) / 2;
  int64_t answeredAtHalf = -1;
  while (!stats.found && Clock::now() - start < std::chrono::seconds(o.seconds)) {
    std::this_thread::sleep_for(50ms);
    if (answeredAtHalf < 0 && Clock::now() >= half) answeredAtHalf = stats.answered;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string drops = server.Drops();
  for (auto& g : guessers) g->Stop();
  std::this_thread::sleep_for(300ms);
  work.reset();
  io.stop();
  for (auto& t : pool) t.join();
  shutdown(host.fd, SHUT_RDWR);
  keeper.join();

  const int64_t answered = stats.answered;
  const double names = double(stats.names.size());
  std::printf("%d hosts x %d connections guessing among %.0f names (the hidden one is guess %zu)\n",
              o.hosts, o.connections, names, position);
  std::printf(
      "answered guesses: %lld in %.1f s (%.1f a second); refused (rateLimited): %lld; "
      "failed connections: %lld\n",
      (long long)answered, elapsed, double(answered) / elapsed, (long long)stats.refused.load(),
      (long long)stats.failed.load());
  if (stats.found) {
    std::printf("found the hidden room and took its seat after %.1f s\n",
                std::chrono::duration<double>(stats.foundAt - start).count());
  } else if (answeredAtHalf >= 0) {
    // The second half of the run shows the pace once the free misses are spent.
    const double pace = double(answered - answeredAtHalf) / (elapsed / 2);
    const double expected = names / 2 / std::max(pace, 1e-9);
    std::printf(
        "not found; pace over the second half %.2f guesses a second: a given room takes "
        "%.0f s (%.1f h, %.1f days) on average, twice that at worst\n",
        pace, expected, expected / 3600, expected / 86400);
  }
  std::printf("server's drops and errors: %s\n", drops.c_str());
  return 0;
}

// ---- claims mode: a relaying pair while new chat ids are claimed as fast as possible

Summary RoundTrips(TarnPair& pair, std::chrono::seconds span) {
  std::vector<double> rtts;
  const auto end = Clock::now() + span;
  while (Clock::now() < end) {
    auto batch = pair.Run(200);
    rtts.insert(rtts.end(), batch.begin(), batch.end());
    if (batch.empty()) break;
  }
  return Summarize(rtts);
}

int ClaimsMode(const Options& o) {
  TarnServer server;
  if (!server.Start(
          o, {"--max-connections", "100000", "--rate", "1000000", "--rate-burst", "1000000"})) {
    std::fprintf(stderr, "load: could not start tarn-server\n");
    return 1;
  }
  TarnPair pair;
  if (!pair.Meet(server.port)) return 1;
  pair.Run(1000);  // warm up
  const Summary quiet = RoundTrips(pair, std::chrono::seconds(o.seconds));

  std::atomic<bool> flooding{true};
  std::atomic<int64_t> claimed{0}, refused{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < o.connections; ++i)
    flood.emplace_back([&, i] {
      for (int64_t n = 0; flooding; ++n) {
        const std::string source = "127.0.1." + std::to_string(1 + (n * o.connections + i) % 200);
        LeanWs chat;
        if (!chat.Open(server.port, "/chat", source.c_str())) continue;
        chat.Say(R"({"t":"hello","appId":"tarn-chat","appVersion":"1.1","region":"","userId":"s)" +
                 std::to_string(i) + "x" + std::to_string(100000 + n) + R"(","secret":")" +
                 std::string(64, 'f') + R"(","revision":1})");
        const std::string answer = chat.ReadUntil("welcome");
        (answer.empty() ? refused : claimed)++;
        chat.Reset();
      }
    });
  const auto floodStart = Clock::now();
  const Summary loaded = RoundTrips(pair, std::chrono::seconds(o.seconds));
  const double floodSeconds = std::chrono::duration<double>(Clock::now() - floodStart).count();
  flooding = false;
  for (auto& t : flood) t.join();

  std::printf("relayed round trip of 100-byte calls (microseconds), %d s each\n", o.seconds);
  std::printf("%-30s %8s %8s %8s %9s\n", "", "p50", "p99", "max", "samples");
  std::printf("%-30s %8.1f %8.1f %8.1f %9zu\n", "quiet", quiet.p50, quiet.p99, quiet.max,
              quiet.count);
  std::printf("%-30s %8.1f %8.1f %8.1f %9zu\n", "while ids are claimed", loaded.p50, loaded.p99,
              loaded.max, loaded.count);
  std::printf(
      "p99 while claiming / quiet: %.2fx; ids claimed %.0f a second, refused %.0f a "
      "second (%d connections from 200 hosts)\n",
      loaded.p99 / quiet.p99, double(claimed) / floodSeconds, double(refused) / floodSeconds,
      o.connections);
  std::printf("server's drops and errors: %s\n", server.Drops().c_str());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: tarn_net_load pair|rooms|guess|claims|cluster [--samples N] [--rooms N] "
                 "[--seconds S] [--hosts H] [--connections C] [--threads T] [--server PATH] "
                 "[--server-flags \"FLAGS\"] [--baseline PATH] [--mosquitto PATH]\n");
    return 2;
  }
  o.mode = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--samples") o.samples = std::stoi(value);
    if (key == "--rooms") o.rooms = std::stoi(value);
    if (key == "--seconds") o.seconds = std::stoi(value);
    if (key == "--threads") o.threads = std::stoi(value);
    if (key == "--server-threads") o.serverThreads = std::stoi(value);
    if (key == "--server") o.server = value;
    if (key == "--mosquitto") o.mosquitto = value;
    if (key == "--hosts") o.hosts = std::stoi(value);
    if (key == "--connections") o.connections = std::stoi(value);
    if (key == "--baseline") o.baseline = value;
    if (key == "--workers") o.workers = std::stoi(value);
    if (key == "--invites") o.invites = std::stoi(value);
    if (key == "--first") o.first = std::stoi(value);
    if (key == "--out") o.out = value;
    if (key == "--cross") o.cross = value != "0";
    if (key == "--redis-server") o.redisServer = value;
    if (key == "--nodes" || key == "--ports") {
      std::vector<int> numbers;
      std::istringstream list(value);
      for (std::string item; std::getline(list, item, ',');) numbers.push_back(std::stoi(item));
      if (key == "--nodes") o.nodeCounts = numbers;
      if (key == "--ports") o.ports.assign(numbers.begin(), numbers.end());
    }
    if (key == "--server-flags") {
      std::istringstream words(value);
      for (std::string word; words >> word;) o.serverFlags.push_back(word);
    }
  }
  signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();
  const std::map<std::string, int (*)(const Options&)> modes = {
      {"pair", PairMode},     {"rooms", RoomsMode},     {"guess", GuessMode},
      {"claims", ClaimsMode}, {"cluster", ClusterMode}, {"rooms-worker", RoomsWorkerMode}};
  const auto mode = modes.find(o.mode);
  if (mode == modes.end()) {
    std::fprintf(stderr, "load: unknown mode %s\n", o.mode.c_str());
    return 2;
  }
  if (!o.baseline.empty()) {
    Options before = o;
    before.server = o.baseline;
    before.serverFlags.clear();
    std::printf("== baseline: %s\n", before.server.c_str());
    if (const int status = mode->second(before); status != 0) return status;
    std::printf("== %s%s\n", o.server.c_str(), o.serverFlags.empty() ? "" : " with its flags");
  }
  return mode->second(o);
}

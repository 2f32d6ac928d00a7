/*
 * Starts the servers a load test compares as child processes and talks to them over loopback TCP
 * with small blocking clients. A server's Start makes a temporary directory, spawns the program
 * with its stderr going to a log there and polls until a port answers or is reported; the
 * destructor undoes this. Received bytes gather in an Inbound: Fill appends, a Next function looks
 * for one whole message at the front of Pending, and Take drops it by its size. A size of 0 sends
 * the reader back to Fill. Views into Pending hold only until the next Fill or Take, so payloads
 * are used or copied before then.
 */
#include "load_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace load {

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

Summary Summarize(std::vector<double> v) {
  Summary s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.count = v.size();
  // Indexes the sorted samples directly, without interpolation. With 200 samples p50 is v[100] and
  // p99 is v[198]; with an even count p50 is the upper of the two middle values.
  s.p50 = v[v.size() / 2];
  s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  s.max = v.back();
  return s;
}

void RaiseDescriptorLimit() {
  rlimit wanted{262144, 262144};
  // Raising the hard limit needs privilege. When this is refused, the soft limit goes up to the
  // hard limit already in force, which any process may do.
  if (setrlimit(RLIMIT_NOFILE, &wanted) == 0) return;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// ---- processes

void Child::Stop() {
  // Makes a second call harmless: the server destructors call Stop, and then ~Child calls it again
  // with pid already -1.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  // Blocks until the child has exited, which reaps it and means nothing is still writing to its
  // directory when the caller deletes that.
  waitpid(pid, &status, 0);
  pid = -1;
}

long Child::RssKiB() const {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The value follows the label as padded digits and a unit; stol skips the blanks and stops at
  // the unit. The result is -1 when the process is gone or its status has no such line.
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double Child::CpuSeconds() const {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The command name stands in parentheses and may itself hold spaces or parentheses, so counting
  // starts after the last ')'. Adding 2 skips it and the blank, which makes the state letter field
  // 1 of the loop.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double utime = 0, stime = 0;
  // utime and stime are fields 14 and 15 of the file, 12 and 13 after the command.
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i == 12) utime = std::stod(field);
    if (i == 13) stime = std::stod(field);
  }
  // The kernel counts these times in clock ticks; at 100 ticks a second, 250 user and 50 system
  // ticks give 3.0 seconds.
  return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Returns as soon as the fork is done. A program that cannot be executed still yields a pid, so
// callers notice the failure only when no port comes up.
pid_t Spawn(std::vector<std::string> args, int descriptorLimit, const std::string& stderrTo) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Has the kernel kill the server if the load tool dies without running its destructors. The
    // signal is tied to the thread that forked, so that thread has to outlive the child.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (descriptorLimit > 0) {
      const rlimit limit{rlim_t(descriptorLimit), rlim_t(descriptorLimit)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (!stderrTo.empty()) {
      const int fd = open(stderrTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, STDERR_FILENO);
    }
    // The pointers refer to the strings in args, this function's own copy, which stays alive until
    // execv replaces the process.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // execv does not search PATH, so args[0] must be a path to the program.
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(127);
  }
  return pid;
}

uint16_t FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 is left in the address, so the kernel picks an unused one and getsockname reads it
  // back. Once the socket is closed nothing reserves that port, so callers start their server
  // right away.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

namespace {

std::string TempDir(const char* prefix) {
  // mkdtemp writes the generated name over the X characters, so it needs a writable buffer and not
  // a literal.
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  return mkdtemp(pattern.data());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// The server picks its own port (--port 0) and reports it through the port file. Options from the
// command line come after the mode's flags.
bool TarnServer::Start(const Options& o, std::vector<std::string> flags, int descriptorLimit) {
  dir = TempDir("tarn-load");
  std::vector<std::string> args = {o.server,      "--port",      "0",
                                   "--port-file", dir + "/port", "--data-dir",
                                   dir,           "--log-level", "warn"};
  args.insert(args.end(), flags.begin(), flags.end());
  args.insert(args.end(), o.serverFlags.begin(), o.serverFlags.end());
  if (o.serverThreads > 0) {
    args.push_back("--threads");
    args.push_back(std::to_string(o.serverThreads));
  }
  child.pid = Spawn(args, descriptorLimit, dir + "/log");
  // Waits up to about 5 seconds, 500 rounds of 10 ms. The pid is already stored, so the destructor
  // stops the child even when this gives up and returns false.
  for (int i = 0; i < 500 && !port; ++i) {
    std::ifstream in(dir + "/port");
    int p = 0;
    if (in >> p) port = uint16_t(p);
    if (!port) std::this_thread::sleep_for(10ms);
  }
  return port != 0;
}

TarnServer::~TarnServer() {
  child.Stop();
  if (!dir.empty()) std::filesystem::remove_all(dir);
}

std::string TarnServer::Log() const {
  return ReadFile(dir + "/log");
}

std::string TarnServer::Metrics() const {
  const int fd = ConnectTcp(port);
  if (fd < 0) return {};
  WriteAll(fd, std::string("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  std::string text;
  char buffer[4096];
  // Reads until the server closes the connection or recv fails. The HTTP response head stays in
  // the text; Drops and Counter pass over it because they match line prefixes.
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, size_t(n));
  close(fd);
  return text;
}

std::string TarnServer::Drops() const {
  const std::string text = Metrics();
  if (text.empty()) return "(no metrics)";
  std::string out;
  std::istringstream lines(text);
  // A line is kept unless its value, the text after the last blank, is exactly 0. A line ending in
  // " 10" does not end in " 0" and so is reported.
  for (std::string line; std::getline(lines, line);)
    if ((line.rfind("tarn_drops_total", 0) == 0 || line.rfind("tarn_errors_total", 0) == 0) &&
        line.substr(line.size() - 2) != " 0")
      out += (out.empty() ? "" : ", ") + line;
  return out.empty() ? "none" : out;
}

std::string TarnServer::Counter(const std::string& name) const {
  std::istringstream lines(Metrics());
  // The blank after the name keeps out labelled series and longer names that start the same way:
  // for "a", the line "a 5" gives "5", while "a{x} 5" and "ab 5" do not match.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(name + " ", 0) == 0) return line.substr(name.size() + 1);
  return "-";
}

bool Mosquitto::Start(const Options& o, int descriptorLimit) {
  dir = TempDir("tarn-mosquitto");
  port = FreePort();
  // The temporary stream is closed at the end of this statement, so the whole configuration is on
  // disk before the broker starts.
  std::ofstream(dir + "/m.conf") << "listener " << port << " 127.0.0.1\n"
                                 << "allow_anonymous true\nset_tcp_nodelay true\n"
                                 << "persistence false\nlog_dest stderr\nlog_type error\n"
                                 << "log_type warning\n";
  child.pid = Spawn({o.mosquitto, "-c", dir + "/m.conf"}, descriptorLimit, dir + "/log");
  for (int i = 0; i < 500; ++i) {
    // No sleep is needed in this loop, since ConnectTcp pauses between its own attempts.
    const int fd = ConnectTcp(port);
    if (fd >= 0) {
      close(fd);
      return true;
    }
  }
  return false;
}

Mosquitto::~Mosquitto() {
  child.Stop();
  if (!dir.empty()) std::filesystem::remove_all(dir);
}

bool Nats::Start(const Options& o, int goThreads) {
  dir = TempDir("tarn-nats");
  port = FreePort();
  // Spawn runs without a PATH search, so env is named by its full path when GOMAXPROCS is set. env
  // replaces itself with the server, and the pid kept here remains the server's.
  std::vector<std::string> args = {o.nats, "-a", "127.0.0.1", "-p", std::to_string(port)};
  if (goThreads > 0)
    args.insert(args.begin(), {"/usr/bin/env", "GOMAXPROCS=" + std::to_string(goThreads)});
  child.pid = Spawn(args, 0, dir + "/log");
  for (int i = 0; i < 500; ++i) {
    const int fd = ConnectTcp(port);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    usleep(10000);
  }
  return false;
}

Nats::~Nats() {
  child.Stop();
  if (!dir.empty()) std::filesystem::remove_all(dir);
}

std::string Mosquitto::Log() const {
  return ReadFile(dir + "/log");
}

// ---- sockets

int ConnectTcp(uint16_t port, const char* source) {
  // Tries for about 2 seconds, so a server that is still starting is not a failure. Each attempt
  // uses a new socket, because one whose connect failed is not reliably usable again.
  for (int attempt = 0; attempt < 200; ++attempt) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    if (source) {
      // The port stays 0 here, so the kernel chooses the local one. The same structure is then
      // refilled with the destination.
      a.sin_family = AF_INET;
      inet_pton(AF_INET, source, &a.sin_addr);
      bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      int one = 1;
      // Without this, Nagle's algorithm could hold back small messages and the delay would show up
      // in measured latencies.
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
    // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error instead of a SIGPIPE that would end the tool. After false,
    // part of the data may already have gone out.
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

void Reset(int fd) {
  // Linger on with a time of 0 makes close send a reset and discard unsent data.
  linger off{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
  close(fd);
}

bool Inbound::Fill() {
  if (at > 0 && at == data.size()) {
    data.clear();
    at = 0;
  }
  const size_t old = data.size();
  // Makes room behind a partly received message, then shrinks to what arrived. On an error or end
  // of stream n is 0 or less, and data returns to its old length.
  data.resize(old + 65536);
  const ssize_t n = recv(fd, data.data() + old, 65536, 0);
  data.resize(old + size_t(std::max<ssize_t>(n, 0)));
  return n > 0;
}

void Inbound::Take(size_t n) {
  at += n;
  if (at == data.size()) {
    data.clear();
    at = 0;
  }
}

// ---- the wires

MqttPacket NextMqtt(std::string_view bytes) {
  // The remaining length comes in groups of 7 bits, lowest first, with the high bit marking that
  // another byte follows. Bytes 0xC1 0x02 give 65 + 2 * 128 = 321; i ends at 2, so the packet is 2
  // + 1 + 321 = 324 bytes long. A length running past four bytes returns size 0, just like an
  // incomplete packet.
  MqttPacket packet;
  size_t length = 0, shift = 0, i = 1;
  for (;; ++i, shift += 7) {
    if (i >= bytes.size() || i > 4) return packet;
    const auto byte = static_cast<unsigned char>(bytes[i]);
    length |= size_t(byte & 127) << shift;
    if (!(byte & 128)) break;
  }
  if (bytes.size() < i + 1 + length) return packet;
  packet.type = static_cast<unsigned char>(bytes[0]) >> 4;
  packet.body = bytes.substr(i + 1, length);
  packet.size = i + 1 + length;
  return packet;
}

WsFrame NextWs(std::string_view bytes) {
  WsFrame frame;
  if (bytes.size() < 2) return frame;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Lengths up to 125 fit in the second byte; 126 announces a 2-byte length and 127 an 8-byte one,
  // both big-endian. After 126, bytes 1 and 44 mean 256 + 44 = 300, and the frame is 304 bytes
  // long.
  size_t length = byte(1) & 127, header = 2;
  if (length == 126) {
    if (bytes.size() < 4) return frame;
    length = (size_t(byte(2)) << 8) | byte(3);
    header = 4;
  } else if (length == 127) {
    if (bytes.size() < 10) return frame;
    length = 0;
    for (size_t i = 2; i < 10; ++i) length = (length << 8) | byte(i);
    header = 10;
  }
  if (bytes.size() < header + length) return frame;
  frame.opcode = byte(0) & 15;
  frame.payload = bytes.substr(header, length);
  frame.size = header + length;
  return frame;
}

namespace {

std::string Remaining(size_t n) {
  std::string out;
  // The inverse of the length loop in NextMqtt: 321 becomes 0xC1 0x02. The do loop makes 0 come
  // out as one zero byte, which the protocol requires.
  do {
    unsigned char byte = n % 128;
    n /= 128;
    if (n) byte |= 128;
    out += char(byte);
  } while (n);
  return out;
}

std::string Utf8(const std::string& s) {
  // MQTT strings carry a 2-byte big-endian length, so s may be at most 65535 bytes.
  return std::string{char(s.size() >> 8), char(s.size() & 0xff)} + s;
}

std::string MaskedFrame(int opcode, std::string_view payload) {
  std::string frame;
  frame += char(0x80 | opcode);
  if (payload.size() < 126) {
    frame += char(0x80 | payload.size());
  } else {
    // Only the 2-byte extended length is written, so payloads must stay below 65536 bytes.
    frame += char(0x80 | 126);
    frame += char(payload.size() >> 8);
    frame += char(payload.size() & 0xff);
  }
  // The masking key: XOR with zeros changes nothing, so the payload can be appended as it is.
  frame.append(4, '\0');
  frame += payload;
  return frame;
}

}  // namespace

NatsMessage NextNats(std::string_view bytes) {
  const size_t line = bytes.find("\r\n");
  if (line == std::string_view::npos) return {};
  if (bytes.rfind("PING", 0) == 0) return {NatsMessage::Kind::Ping, line + 2};
  if (bytes.rfind("MSG ", 0) != 0) return {NatsMessage::Kind::Other, line + 2};
  // MSG <subject> <sid> [reply-to] <#bytes>: the payload and its CRLF follow the line.
  const size_t space = bytes.rfind(' ', line);
  const size_t payload =
      std::strtoul(std::string(bytes.substr(space + 1, line - space - 1)).c_str(), nullptr, 10);
  const size_t size = line + 2 + payload + 2;
  if (bytes.size() < size) return {};
  return {NatsMessage::Kind::Msg, size};
}

std::string NatsPublish(const std::string& subject, size_t totalBytes) {
  // "PUB <subject> <n>\r\n" + n bytes + "\r\n"; n has three digits at this size.
  const size_t framing = 4 + subject.size() + 1 + 3 + 2 + 2;
  // A total too small for the framing still gets 1 payload byte, so the message is then longer
  // than asked for.
  const size_t payload = totalBytes > framing ? totalBytes - framing : 1;
  return "PUB " + subject + " " + std::to_string(payload) + "\r\n" + std::string(payload, 'p') +
         "\r\n";
}

// After the protocol name come level 4 (MQTT 3.1.1), flags 2 (clean session), the 2-byte
// keep-alive and the client id.
std::string MqttConnectPacket(const std::string& id) {
  // Keep-alive 0: the broker expects no pings, as tarn-server's clients need none it has not
  // asked for.
  const std::string body = Utf8("MQTT") + char(4) + char(2) + char(0) + char(0) + Utf8(id);
  return char(0x10) + Remaining(body.size()) + body;
}

std::string MqttSubscribePacket(const std::string& topic) {
  // The braces build two characters, 0 and 1, which are the packet identifier. The final 0 asks
  // for QoS 0.
  const std::string sub = std::string{0, 1} + Utf8(topic) + char(0);
  return char(0x82) + Remaining(sub.size()) + sub;
}

std::string MqttPublish(const std::string& topic, size_t totalBytes) {
  const std::string head = Utf8(topic);
  // The 2 stands for the type byte and a single length byte, which is exact while the body is
  // under 128 bytes. A 4-letter topic and a total of 100 give a 6-byte head and 92 payload bytes.
  const size_t payload = totalBytes > head.size() + 2 ? totalBytes - head.size() - 2 : 1;
  const std::string body = head + std::string(payload, 'p');
  return char(0x30) + Remaining(body.size()) + body;
}

std::string WsText(const std::string& text) {
  return MaskedFrame(1, text);
}

std::string WsPong(std::string_view payload) {
  return MaskedFrame(10, payload);
}

std::string CallFrame(const char* method, int view, int64_t sequence) {
  std::string head = std::string(R"({"t":"rpc","view":)") + std::to_string(view) +
                     R"(,"method":")" + method + R"(","args":[)" + std::to_string(sequence) +
                     R"(,"Vertex_12-26",")";
  const std::string tail = R"("]})";
  // With method "move", view 7 and sequence 3, head is 62 bytes and tail 3, so 35 are padded.
  // Longer frames are left as they are. method goes into the JSON unescaped.
  const size_t pad = head.size() + tail.size() < 100 ? 100 - head.size() - tail.size() : 0;
  return head + std::string(pad, 'x') + tail;
}

// ---- blocking lean clients

namespace {

// The next MQTT packet, read as the wire brings it.
MqttPacket ReadMqtt(Inbound& in) {
  while (true) {
    // The packet is not taken yet: its body still points into in, and the caller calls Take when
    // done with it.
    if (const MqttPacket packet = NextMqtt(in.Pending()); packet.size) return packet;
    if (!in.Fill()) return {};
  }
}

}  // namespace

int MqttConnect(uint16_t port, const std::string& id, const std::string& subscribe, Inbound& in,
                const char* source) {
  // The socket belongs to the caller through in.fd, also when a later step returns -1, because
  // Inbound does not close it.
  in.fd = ConnectTcp(port, source);
  if (in.fd < 0) return -1;
  WriteAll(in.fd, MqttConnectPacket(id));
  MqttPacket packet = ReadMqtt(in);
  in.Take(packet.size);
  // Type 2 is CONNACK. If the connection ended, the packet is empty with type 0 and fails here as
  // well.
  if (packet.type != 2) return -1;
  WriteAll(in.fd, MqttSubscribePacket(subscribe));
  packet = ReadMqtt(in);
  in.Take(packet.size);
  // Type 9 is SUBACK; waiting for it means the subscription exists before the caller publishes
  // anything.
  if (packet.type != 9) return -1;
  return in.fd;
}

size_t MqttRead(Inbound& in) {
  while (true) {
    const MqttPacket packet = ReadMqtt(in);
    if (!packet.size) return 0;
    in.Take(packet.size);
    if (packet.type == 3) return packet.size;
  }
}

int NatsConnect(uint16_t port, const std::string& subscribe, Inbound& in, const char* source) {
  in.fd = ConnectTcp(port, source);
  if (in.fd < 0) return -1;
  WriteAll(in.fd, "CONNECT {\"verbose\":false,\"pedantic\":false,\"echo\":false}\r\nSUB " +
                      subscribe + " 1\r\nPING\r\n");
  // INFO comes first; the PONG says the subscription is in place.
  for (;;) {
    const NatsMessage message = NextNats(in.Pending());
    if (!message.size) {
      if (!in.Fill()) return -1;
      continue;
    }
    // Both tests look at the front of Pending, so they have to come before Take moves past this
    // line.
    const bool pong = in.Pending().rfind("PONG", 0) == 0;
    const bool error = in.Pending().rfind("-ERR", 0) == 0;
    in.Take(message.size);
    if (error) return -1;
    if (pong) return in.fd;
  }
}

bool LeanWs::Open(uint16_t port, const char* path, const char* source) {
  in.fd = ConnectTcp(port, source);
  if (in.fd < 0) return false;
  WriteAll(in.fd,
           std::string("GET ") + path +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  while (in.Pending().find("\r\n\r\n") == std::string_view::npos)
    if (!in.Fill()) return false;
  const auto end = in.Pending().find("\r\n\r\n") + 4;
  const bool upgraded = in.Pending().rfind("HTTP/1.1 101", 0) == 0;
  // Takes only the response head. Frames that arrived in the same recv stay in the buffer for
  // Read.
  in.Take(end);
  return upgraded;
}

std::string LeanWs::Read() {
  while (true) {
    const WsFrame frame = NextWs(in.Pending());
    if (!frame.size) {
      if (!in.Fill()) return {};
      continue;
    }
    // Copied because Take may clear the buffer the view points into. An empty text frame therefore
    // looks to callers the same as a closed connection.
    const std::string payload(frame.payload);
    in.Take(frame.size);
    if (frame.opcode == 1) return payload;
    if (frame.opcode == 9) WriteAll(in.fd, WsPong(payload));
    if (frame.opcode == 8) return {};
  }
}

std::string LeanWs::ReadUntil(const std::string& type) {
  while (true) {
    std::string text = Read();
    // Matches the type as compact JSON, with no blanks around the colon. Frames of other types are
    // dropped, and an empty result means the connection ended.
    if (text.empty() || text.find("\"t\":\"" + type + "\"") != std::string::npos) return text;
  }
}

void LeanWs::Reset() {
  load::Reset(in.fd);
  // Keeps the destructor from closing a descriptor number that may since have been given to
  // another socket.
  in.fd = -1;
}

LeanWs::~LeanWs() {
  if (in.fd >= 0) close(in.fd);
}

}  // namespace load

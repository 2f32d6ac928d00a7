/*
 * Starts tarn-server and Redis as child processes and talks to them over loopback from the test's
 * own thread. The server picks its own port and reports it through a file that the constructor
 * polls; Redis is told a port chosen beforehand, so it can lose that port and be started again on
 * another. One client speaks WebSocket through Beast, the other builds and cuts frames by hand on
 * a plain socket, and both use one loop that reads until a JSON message of a given type comes.
 */
#include "support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "runtime/net/protocol/codec.h"

namespace tarn::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Starts tarn-server with these flags; its stderr goes to stderrTo when that is given.
pid_t SpawnServer(const std::vector<std::string>& flags, int stderrTo = -1,
                  int descriptorLimit = 0) {
  std::vector<std::string> args = {TARN_SERVER_PATH};
  args.insert(args.end(), flags.begin(), flags.end());
  const pid_t pid = fork();
  if (pid == 0) {
    // The signal is tied to the thread that forked, not to the whole process, so start a server
    // from a thread that outlives it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that crashes takes its server with it
    if (stderrTo >= 0) dup2(stderrTo, STDERR_FILENO);
    if (descriptorLimit > 0) {
      const rlimit limit{rlim_t(descriptorLimit), rlim_t(descriptorLimit)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and unflushed stdio buffers
    // copied from the test process.
    _exit(127);
  }
  return pid;
}

// Reads with read until a text frame whose "t" is type comes (returning it) or nothing more
// comes; read gives the next frame's text ("" for a frame that is not text).
std::optional<std::string> ReadUntilType(
    const std::function<std::optional<std::string>(std::chrono::milliseconds)>& read,
    const std::string& type, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    auto frame = read(std::max(left, 1ms));
    if (!frame) return std::nullopt;
    // Parsing without exceptions turns bad JSON, and the empty string of a non-text frame, into a
    // discarded value that is skipped. The object check must come before value(), which throws on
    // anything else.
    auto parsed = net::protocol::Json::parse(*frame, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object() && parsed.value("t", "") == type) return frame;
  }
  return std::nullopt;
}

}  // namespace

// Returns once the server has written its port or after about 5 s (500 looks, 10 ms apart); port()
// is then still 0 if none came.
ServerProcess::ServerProcess(std::vector<std::string> flags, std::string dataDir, ServerSetup setup)
    : dataDir_(std::move(dataDir)) {
  if (dataDir_.empty()) {
    char pattern[] = "/tmp/tarn-server-test-XXXXXX";
    dataDir_ = mkdtemp(pattern);
    ownsDataDir_ = true;
  }
  const std::string portFile = dataDir_ + "/port";
  // A folder passed in may hold the port file of an earlier server, and the loop below would take
  // that old port for the new one.
  std::filesystem::remove(portFile);
  std::vector<std::string> args = {"--port",     "0",      "--port-file", portFile,
                                   "--data-dir", dataDir_, "--log-level", "warn"};
  args.insert(args.end(), flags.begin(), flags.end());
  const int log = setup.keepLog
                      ? open((dataDir_ + "/server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                      : -1;
  pid_ = SpawnServer(args, log, setup.descriptorLimit);
  if (log >= 0) close(log);
  for (int i = 0; i < 500 && port_ == 0; ++i) {
    std::ifstream in(portFile);
    int port = 0;
    if (in >> port) port_ = uint16_t(port);
    if (port_ == 0) std::this_thread::sleep_for(10ms);
  }
}

// Stops first, so the server is not writing while its folder goes. A folder passed in is kept, so
// a second server can start on the same data.
ServerProcess::~ServerProcess() {
  Stop();
  if (ownsDataDir_) std::filesystem::remove_all(dataDir_);
}

// Once the child is collected pid_ becomes -1, so a second call, such as the destructor's, cannot
// signal a process that was given the same number since. That second call returns -1, not the
// earlier status.
int ServerProcess::Stop(std::chrono::milliseconds wait) {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -2;
    }
    std::this_thread::sleep_for(5ms);
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// From a line like "VmRSS:   5120 kB" the first six characters are cut; stol skips the blanks and
// stops before the unit, giving 5120. After Stop() there is no such file for pid_ and the result
// is -1.
long ServerProcess::RssKiB() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

std::string ServerProcess::Log() const {
  std::ifstream in(dataDir_ + "/server.log");
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::pair<int, std::string> ServerProcess::Get(const std::string& path) const {
  asio::io_context io;
  beast::tcp_stream stream(io);
  beast::error_code ec;
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), ec);
  if (ec) return {0, ec.message()};
  beast::http::request<beast::http::empty_body> request(beast::http::verb::get, path, 11);
  request.set(beast::http::field::host, "127.0.0.1");
  beast::http::write(stream, request, ec);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> response;
  beast::http::read(stream, buffer, response, ec);
  if (ec) return {0, ec.message()};
  return {int(response.result_int()), response.body()};
}

// One 5 s deadline covers both loops. Output is drained before the exit is awaited, since a child
// blocked on a full pipe would never exit. Status -1 means no pipe could be made or a signal ended
// the server.
std::pair<int, std::string> RunServerToExit(const std::vector<std::string>& flags) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {-1, "pipe failed"};
  const pid_t pid = SpawnServer(flags, pipeFds[1]);
  // While the parent holds a write end the pipe never reaches end of file, and the loop below
  // would run to its deadline after the server had exited.
  close(pipeFds[1]);
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  pollfd readable{pipeFds[0], POLLIN, 0};
  while (std::chrono::steady_clock::now() < deadline && poll(&readable, 1, 50) >= 0) {
    // poll returns at least every 50 ms so the deadline is checked. On a hang-up text may still be
    // waiting; the read that returns 0 ends the loop.
    if (!(readable.revents & (POLLIN | POLLHUP))) continue;
    char chunk[512];
    const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
    if (n <= 0) break;
    text.append(chunk, size_t(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return {-2, text};
    }
    std::this_thread::sleep_for(5ms);
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// Binding to port 0 makes the system choose a free port, and getsockname tells which. Nothing
// reserves it after the close. Returns 0 when the bind fails.
uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

namespace {

constexpr const char* kRedisServer = "/usr/bin/redis-server";

bool Answers(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (ok) {
    const std::string ping = "PING\r\n";
    char reply[16] = {};
    ok = send(fd, ping.data(), ping.size(), MSG_NOSIGNAL) == ssize_t(ping.size()) &&
         recv(fd, reply, sizeof reply, 0) > 0 && std::string(reply).rfind("+PONG", 0) == 0;
  }
  close(fd);
  return ok;
}

}  // namespace

RedisProcess::RedisProcess() {
  char pattern[] = "/tmp/tarn-redis-test-XXXXXX";
  dir_ = mkdtemp(pattern);
  port_ = FreePort();
}

RedisProcess::~RedisProcess() {
  Stop();
  std::filesystem::remove_all(dir_);
}

bool RedisProcess::Installed() {
  return access(kRedisServer, X_OK) == 0;
}

// The port can change here, so read port() and url() after Start(). Stop() is needed between
// tries: a StartOnce() that timed out leaves its child running, and the next one would see pid_
// set and report success.
bool RedisProcess::Start() {
  // The port may be taken between the pick and the bind (tests run side by side): then another
  // Redis could answer, so only this child's answer counts, and a lost port is picked again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (StartOnce()) return true;
    Stop();
    port_ = FreePort();
  }
  return false;
}

bool RedisProcess::StartOnce() {
  if (pid_ > 0) return true;
  // With daemonize off, Redis stays the process that was forked, so pid_ can be signalled and
  // waited for. The unchanged folder lets a restart find its data.
  const std::vector<std::string> args = {kRedisServer,
                                         "--port",
                                         std::to_string(port_),
                                         "--bind",
                                         "127.0.0.1",
                                         "--dir",
                                         dir_,
                                         "--appendonly",
                                         "yes",
                                         "--appendfsync",
                                         "everysec",
                                         "--save",
                                         "",
                                         "--daemonize",
                                         "no",
                                         "--loglevel",
                                         "warning",
                                         "--logfile",
                                         dir_ + "/log"};
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<char*> argv;
    for (auto arg : args) argv.push_back(strdup(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it could not bind its port
      pid_ = -1;
      return false;
    }
    if (Answers(port_)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

void RedisProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Asks done before looking at the clock, so a condition met by the last pump counts even when the
// time is up. If done holds at the start, pump never runs.
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pump();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// ---- RawClient: a blocking Beast client whose reads run with a deadline.

struct RawClient::Impl {
  asio::io_context io;
  websocket::stream<beast::tcp_stream> ws{io};
  beast::flat_buffer buffer;
  bool open = false;
  bool closed = false;  // the server closed the connection
  bool broken = false;  // a read was given up on; the stream cannot be read again
};

RawClient::RawClient(uint16_t port, const std::string& path, const std::string& source)
    : impl_(std::make_unique<Impl>()) {
  beast::error_code ec;
  auto& socket = beast::get_lowest_layer(impl_->ws);
  // Opened and bound by hand so that the connection leaves from source; port 0 lets the system
  // choose the local port.
  socket.socket().open(tcp::v4(), ec);
  socket.socket().bind(tcp::endpoint(asio::ip::make_address(source), 0), ec);
  if (ec) return;
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  if (ec) return;
  socket.socket().set_option(tcp::no_delay(true), ec);
  impl_->ws.handshake("127.0.0.1", path, ec);
  impl_->open = !ec;
}

RawClient::~RawClient() = default;

bool RawClient::ok() const {
  return impl_->open;
}

void RawClient::SendText(const std::string& text) {
  beast::error_code ec;
  impl_->ws.text(true);
  impl_->ws.write(asio::buffer(text), ec);
}

void RawClient::SendBinary(const std::string& bytes) {
  beast::error_code ec;
  impl_->ws.binary(true);
  impl_->ws.write(asio::buffer(bytes), ec);
  impl_->ws.text(true);
}

// Makes an asynchronous read blocking by running the io_context just for it. A time-out is final:
// it sets broken, and later reads return nothing at once, so expect silence only as the last read
// on a client.
std::optional<std::string> RawClient::Read(std::chrono::milliseconds timeout) {
  if (impl_->closed || impl_->broken || !impl_->open) return std::nullopt;
  std::optional<std::string> result;
  bool done = false;
  impl_->buffer.consume(impl_->buffer.size());
  impl_->ws.async_read(impl_->buffer, [&](beast::error_code ec, std::size_t) {
    done = true;
    if (ec) {
      // operation_aborted comes from the cancel below; any other error counts as the connection
      // having closed.
      if (ec != asio::error::operation_aborted) impl_->closed = true;
      return;
    }
    result = beast::buffers_to_string(impl_->buffer.data());
  });
  impl_->io.restart();
  impl_->io.run_for(timeout);
  if (!done) {
    // Give up on this read: cancel it and let the handler finish.
    beast::get_lowest_layer(impl_->ws).cancel();
    // The handler writes to local variables of this call, so it has to run before they go out of
    // scope.
    impl_->io.restart();
    impl_->io.run_for(1s);
    impl_->broken = true;
  }
  return result;
}

std::optional<std::string> RawClient::ReadType(const std::string& type,
                                               std::chrono::milliseconds timeout) {
  return ReadUntilType([this](std::chrono::milliseconds left) { return Read(left); }, type,
                       timeout);
}

bool RawClient::WaitClosed(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!impl_->closed && !impl_->broken) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    Read(left);
  }
  return impl_->closed;
}

// The code comes from the server's close frame, so ask only after a read has met it.
int RawClient::closeCode() const {
  return int(impl_->ws.reason().code);
}

// ---- WireClient and FrozenPeer

std::string WireFrame(int opcode, const std::string& payload, bool fin) {
  std::string frame;
  frame += char((fin ? 0x80 : 0) | opcode);
  // A length under 126 sits beside the mask bit; the value 126 announces two length bytes, high
  // one first. A 300-byte payload gives 0xfe 0x01 0x2c. Payloads must stay within 65535 bytes.
  if (payload.size() < 126) {
    frame += char(0x80 | payload.size());
  } else {
    frame += char(0x80 | 126);
    frame += char(payload.size() >> 8);
    frame += char(payload.size() & 0xff);
  }
  frame += std::string(4, '\0');
  frame += payload;
  return frame;
}

// The address struct serves first as the source, with port 0, then as the server's. After a
// failure fd_ is -1, which Send() and Read() check.
WireClient::WireClient(uint16_t port, const std::string& path, const std::string& source) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &address.sin_addr);
  const bool bound = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  address.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (!bound || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd_);
    fd_ = -1;
    return;
  }
  int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (path.empty()) return;  // TCP only: not even the upgrade request
  const std::string request =
      "GET " + path +
      " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
      "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
      "Sec-WebSocket-Version: 13\r\n\r\n";
  send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
  // Read the 101 response up to its blank line.
  std::string response;
  // One byte at a time, so that frames the server sends right behind its response stay in the
  // socket for Read() and are not swallowed here.
  char c;
  while (response.find("\r\n\r\n") == std::string::npos && recv(fd_, &c, 1, 0) == 1) response += c;
  if (response.rfind("HTTP/1.1 101", 0) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

WireClient::~WireClient() {
  if (fd_ >= 0) close(fd_);
}

// send() may take only part of the bytes, hence the loop. Only Read() sets closed_, so without
// reading, a close shows up here only as a failing send().
bool WireClient::Send(const std::string& bytes) {
  if (fd_ < 0 || closed_) return false;
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

// buffer_ keeps partial frames between calls, so unlike with RawClient, reading can go on after a
// time-out. Whole frames are handed out before closed_ is checked, so those sent just before a
// close still arrive.
std::optional<WireClient::Frame> WireClient::Read(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (fd_ >= 0) {
    // A whole server frame (never masked) in the buffer?
    if (buffer_.size() >= 2) {
      const auto byte = [&](size_t i) { return static_cast<unsigned char>(buffer_[i]); };
      // The server's frames are at most 4096 bytes: never a 64-bit length.
      size_t length = byte(1) & 127;
      const size_t header = length == 126 ? 4 : 2;
      if (header == 4 && buffer_.size() >= 4) length = (size_t(byte(2)) << 8) | byte(3);
      // While a long header is incomplete, length still holds the marker 126; the first test keeps
      // it from being used.
      if (buffer_.size() >= header && buffer_.size() >= header + length) {
        Frame frame{byte(0) & 15, buffer_.substr(header, length)};
        buffer_.erase(0, header + length);
        return frame;
      }
    }
    if (closed_) return std::nullopt;
    // Kept from going negative, which poll() would take as no time limit. At 0 it still picks up
    // data that has already arrived.
    const auto left = std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now()));
    pollfd readable{fd_, POLLIN, 0};
    if (poll(&readable, 1, int(left.count())) <= 0) {
      if (left == 0ms) return std::nullopt;
      continue;
    }
    char chunk[4096];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0)
      closed_ = true;
    else
      buffer_.append(chunk, size_t(n));
  }
  return std::nullopt;
}

std::optional<std::string> WireClient::ReadType(const std::string& type,
                                                std::chrono::milliseconds timeout) {
  return ReadUntilType(
      [this](std::chrono::milliseconds left) -> std::optional<std::string> {
        auto frame = Read(left);
        if (!frame) return std::nullopt;
        // Other frames, such as pings, become an empty string that is skipped; returning nothing
        // would end the search.
        return frame->opcode == 1 ? frame->payload : std::string();
      },
      type, timeout);
}

bool WireClient::WaitClosed(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!closed_ && fd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    Read(left);
  }
  return closed_;
}

FrozenPeer::FrozenPeer(uint16_t port, const std::string& path,
                       const std::vector<std::string>& frames)
    : wire_(port, path) {
  // Without an upgrade the server would not read these bytes as frames.
  if (path.empty()) return;
  for (const std::string& text : frames) wire_.Send(WireFrame(1, text));
}

// ---- MemoryStore

int32_t MemoryStore::GetInt(std::string_view key) const {
  auto it = values_.find(key);
  // A missing key reads as 0. stoi throws on text that does not begin with a number.
  return it == values_.end() ? 0 : std::stoi(it->second);
}
std::string MemoryStore::GetString(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string() : it->second;
}
// Numbers share the map with strings as decimal text: after SetInt of 7, GetString gives "7".
void MemoryStore::SetInt(std::string_view key, int32_t value) {
  values_[std::string(key)] = std::to_string(value);
}
void MemoryStore::SetString(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
}
bool MemoryStore::HasKey(std::string_view key) const {
  return values_.contains(key);
}
void MemoryStore::DeleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

}  // namespace tarn::testing

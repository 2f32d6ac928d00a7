// Load tool for tarn-server, many connections from one process.
//
//   tarn_net_load pair  [--samples N]            relayed round trips of 100-byte calls through a
//                                                trivial TCP relay (the floor), mosquitto (the
//                                                peer) and tarn-server with its referee on and
//                                                off (a move each), interleaved in one run
//   tarn_net_load pipeline [--pairs P] [--inflight K] [--seconds S]
//                                                messages relayed a second by one server thread:
//                                                P pairs, K calls in flight each, floor, mosquitto,
//                                                nats-server (all its threads, and one) and
//                                                tarn-server in turn
//   tarn_net_load rooms [--rooms N] [--seconds S] N rooms of two on mosquitto and on tarn-server,
//                                                each relaying a round trip a second: latency,
//                                                server CPU and memory per connection
//   tarn_net_load idle [--connections C]         C greeted connections doing nothing, on each:
//                                                memory per connection
//   tarn_net_load fdcap [--connections C] [--descriptors D] [--seconds S]
//                                                C connections to a server allowed D descriptors:
//                                                how many are closed at once, CPU, log lines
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
//                                                (bench/net/cluster_load.cpp)
//   common: [--server PATH] [--server-flags "FLAGS"] [--baseline PATH] [--mosquitto PATH]
//           [--nats PATH] [--threads T]; --baseline runs the mode on that server first (without
//           the flags)
//
// Relay numbers are round trips A -> server -> B -> server -> A, measured at A. Every client
// reads the same way whatever the system: one recv for what has come, then every whole message.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cluster_load.h"
#include "fleet.h"
#include "load_support.h"

namespace {

using namespace load;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// ---- pair mode: floor

// A relay as trivial as one can be: bytes from one socket go to the other.
struct TrivialRelay {
  int listener = -1;
  uint16_t port = 0;
  std::thread thread;

  void Start();
  ~TrivialRelay() {
    if (thread.joinable()) thread.join();
    close(listener);
  }
};

void TrivialRelay::Start() {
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

constexpr size_t kFloorMessage = 100;

// The next 100-byte message of the floor, read as the wire brings it.
bool ReadFloor(Inbound& in) {
  while (in.Pending().size() < kFloorMessage)
    if (!in.Fill()) return false;
  in.Take(kFloorMessage);
  return true;
}

std::vector<double> RunFloor(Inbound& a, Inbound& b, int samples) {
  std::vector<double> rtts;
  const std::string message(kFloorMessage, 'm');
  std::thread echo([&] {
    for (int i = 0; i < samples; ++i)
      if (!ReadFloor(b) || !WriteAll(b.fd, message)) return;
  });
  for (int i = 0; i < samples; ++i) {
    const auto t0 = Clock::now();
    if (!WriteAll(a.fd, message) || !ReadFloor(a)) break;
    rtts.push_back(Micros(Clock::now() - t0));
  }
  echo.join();
  return rtts;
}

// ---- pair mode: mosquitto over a minimal MQTT 3.1.1 client (QoS 0)

std::vector<double> RunMosquitto(Inbound& a, Inbound& b, int samples) {
  std::vector<double> rtts;
  const std::string toB = MqttPublish("tarn/a2b", 100), toA = MqttPublish("tarn/b2a", 100);
  std::thread echo([&] {
    for (int i = 0; i < samples; ++i)
      if (!MqttRead(b) || !WriteAll(b.fd, toA)) return;
  });
  for (int i = 0; i < samples; ++i) {
    const auto t0 = Clock::now();
    WriteAll(a.fd, toB);
    if (!MqttRead(a)) break;
    rtts.push_back(Micros(Clock::now() - t0));
  }
  echo.join();
  return rtts;
}

// ---- pair mode: tarn-server with a minimal blocking WebSocket client (as lean as the MQTT one)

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
  Inbound fa, fb;
  fa.fd = ConnectTcp(relay.port);
  fb.fd = ConnectTcp(relay.port);
  // Peer.
  Mosquitto mosquitto;
  Inbound ma, mb;
  const bool brokerUp = mosquitto.Start(o);
  const bool mqtt = brokerUp && MqttConnect(mosquitto.port, "load-b", "tarn/a2b", mb) >= 0 &&
                    MqttConnect(mosquitto.port, "load-a", "tarn/b2a", ma) >= 0;
  // Ours, with the referee and without it.
  TarnServer server, bare;
  const std::vector<std::string> fast = {"--rate", "1000000", "--rate-burst", "1000000"};
  std::vector<std::string> bareFlags = fast;
  bareFlags.insert(bareFlags.end(), {"--referee", "off"});
  if (fa.fd < 0 || fb.fd < 0 || !mqtt || !server.Start(o, fast) || !bare.Start(o, bareFlags)) {
    std::fprintf(stderr, "load: could not start the relays\n");
    return 1;
  }
  TarnPair refereed, plain;
  if (!refereed.Meet(server.port) || !plain.Meet(bare.port)) return 1;

  // Warm up, then interleave rounds so that all of them see the same machine.
  RunFloor(fa, fb, 1000);
  RunMosquitto(ma, mb, 1000);
  refereed.Run(1000);
  plain.Run(1000);
  std::vector<double> floor, peer, ours, off;
  const int rounds = 5, per = std::max(1, o.samples / rounds);
  for (int r = 0; r < rounds; ++r) {
    auto f = RunFloor(fa, fb, per);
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
  std::printf("referee off / floor: p50 %.2fx, p99 %.2fx; referee off / mosquitto: p50 %.2fx\n",
              su.p50 / sf.p50, su.p99 / sf.p99, su.p50 / sm.p50);
  std::printf("referee on / off: p50 %.2fx, p99 %.2fx\n", st.p50 / su.p50, st.p99 / su.p99);
  std::printf("polls before sleeping (referee on, off): %s, %s\n",
              server.Counter("tarn_spins_total").c_str(), bare.Counter("tarn_spins_total").c_str());
  shutdown(fa.fd, SHUT_RDWR);
  close(fa.fd);
  close(fb.fd);
  close(ma.fd);
  close(mb.fd);
  return 0;
}

// ---- guess mode: many connections guess the name of a hidden room

// One asynchronous Beast client connection.
class Peer {
 public:
  using OnFrame = std::function<void(const std::string&)>;
  Peer(asio::strand<asio::io_context::executor_type> strand) : ws_(strand) {}

  // source: the loopback address to connect from (127.0.0.x), so that 20,000 connections to
  // one port do not run out of source ports.
  void Start(uint16_t port, int source, OnFrame onFrame, std::function<void()> onOpen,
             std::function<void(const char* during, beast::error_code)> onError) {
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
        [this, onOpen = std::move(onOpen)](beast::error_code ec) {
          if (ec) return onError_("connect", ec);
          beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true));
          beast::get_lowest_layer(ws_).expires_never();
          ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
          ws_.async_handshake("127.0.0.1", "/game", [this, onOpen](beast::error_code hec) {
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
  shutdown(host.in.fd, SHUT_RDWR);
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

// The pair's round trips while connections from 200 hosts claim new chat ids on port, as fast as
// they are answered; claimed and refused count what the server said.
Summary UnderClaims(const Options& o, TarnPair& pair, uint16_t port, double& claimedRate,
                    double& refusedRate) {
  std::atomic<bool> flooding{true};
  std::atomic<int64_t> claimed{0}, refused{0};
  static std::atomic<int64_t> run{0};
  const int64_t prefix = run++;
  std::vector<std::thread> flood;
  for (int i = 0; i < o.connections; ++i)
    flood.emplace_back([&, i] {
      for (int64_t n = 0; flooding; ++n) {
        const std::string source = "127.0.1." + std::to_string(1 + (n * o.connections + i) % 200);
        LeanWs chat;
        if (!chat.Open(port, "/chat", source.c_str())) continue;
        chat.Say(R"({"t":"hello","appId":"tarn-chat","appVersion":"1.1","region":"","userId":"s)" +
                 std::to_string(prefix) + "x" + std::to_string(i) + "x" +
                 std::to_string(100000 + n) + R"(","secret":")" + std::string(64, 'f') +
                 R"(","revision":1})");
        const std::string answer = chat.ReadUntil("welcome");
        (answer.empty() ? refused : claimed)++;
        chat.Reset();
      }
    });
  const auto start = Clock::now();
  const Summary loaded = RoundTrips(pair, std::chrono::seconds(o.seconds));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  flooding = false;
  for (auto& t : flood) t.join();
  claimedRate = double(claimed) / seconds;
  refusedRate = double(refused) / seconds;
  return loaded;
}

// The pair quiet, then while ids are claimed on another server (what the flood's clients take
// from the machine), then on its own server (what the server adds to that).
int ClaimsMode(const Options& o) {
  TarnServer server, other;
  const std::vector<std::string> flags = {"--max-connections", "100000",       "--rate",
                                          "1000000",           "--rate-burst", "1000000"};
  if (!server.Start(o, flags) || !other.Start(o, flags)) {
    std::fprintf(stderr, "load: could not start tarn-server\n");
    return 1;
  }
  TarnPair pair;
  if (!pair.Meet(server.port)) return 1;
  pair.Run(1000);  // warm up
  const Summary quiet = RoundTrips(pair, std::chrono::seconds(o.seconds));
  double elsewhereClaimed, elsewhereRefused, claimed, refused;
  const Summary elsewhere = UnderClaims(o, pair, other.port, elsewhereClaimed, elsewhereRefused);
  const Summary loaded = UnderClaims(o, pair, server.port, claimed, refused);

  std::printf(
      "relayed round trip of 100-byte calls (microseconds), %d s each; %d connections "
      "from 200 hosts claim ids\n",
      o.seconds, o.connections);
  std::printf("%-34s %8s %8s %8s %9s %20s\n", "", "p50", "p99", "max", "samples",
              "claimed/refused a s");
  std::printf("%-34s %8.1f %8.1f %8.1f %9zu\n", "quiet", quiet.p50, quiet.p99, quiet.max,
              quiet.count);
  std::printf("%-34s %8.1f %8.1f %8.1f %9zu %10.0f/%-9.0f\n", "ids claimed on another server",
              elsewhere.p50, elsewhere.p99, elsewhere.max, elsewhere.count, elsewhereClaimed,
              elsewhereRefused);
  std::printf("%-34s %8.1f %8.1f %8.1f %9zu %10.0f/%-9.0f\n", "ids claimed on this server",
              loaded.p50, loaded.p99, loaded.max, loaded.count, claimed, refused);
  std::printf("p99 while claiming here / quiet: %.2fx; here / on another server: %.2fx\n",
              loaded.p99 / quiet.p99, loaded.p99 / elsewhere.p99);
  std::printf("server's drops and errors: %s\n", server.Drops().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: tarn_net_load pair|pipeline|rooms|idle|fdcap|guess|claims|cluster "
                 "[--samples N] [--rooms N] [--pairs P] [--inflight K] [--seconds S] [--hosts H] "
                 "[--connections C] [--descriptors D] [--nodes 0,1,3] [--workers W] "
                 "[--invites I] [--redis-server PATH] [--threads T] [--server PATH] "
                 "[--server-flags \"FLAGS\"] [--baseline PATH] [--mosquitto PATH] [--nats PATH]\n");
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
    if (key == "--nats") o.nats = value;
    if (key == "--hosts") o.hosts = std::stoi(value);
    if (key == "--connections") o.connections = std::stoi(value);
    if (key == "--pairs") o.pairs = std::stoi(value);
    if (key == "--inflight") o.inflight = std::stoi(value);
    if (key == "--descriptors") o.descriptors = std::stoi(value);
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
      {"pair", PairMode},     {"pipeline", PipelineMode}, {"rooms", RoomsMode},
      {"idle", IdleMode},     {"fdcap", FdCapMode},       {"guess", GuessMode},
      {"claims", ClaimsMode}, {"cluster", ClusterMode},   {"rooms-worker", RoomsWorkerMode}};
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

/*
 * Measures how relayed room moves and chat invitations fare as the number of server nodes changes.
 * ClusterMode makes one run per requested node count; a run starts Redis if needed, then the
 * servers, then load workers, which are this same program started again in RoomsWorkerMode. Parent
 * and workers coordinate through files in a temporary directory: a worker writes OUT.ready, waits
 * for OUT.go and finally delivers OUT. Meanwhile the parent plays the invitations itself and reads
 * CPU, memory and metrics at both ends of its window, then merges the workers' results into one
 * printed row.
 */
#include "cluster_load.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "fleet.h"

namespace load {
namespace {

// Chat users that invite a friend every second, the friend on another node (when there is
// one): the time from the sender's private message to its arrival, measured in this process.
// One thread of its own reads every connection as the rest of the tool does.
class Invitations {
 public:
  // Connects and greets every user.
  Invitations(const std::vector<uint16_t>& ports, int pairs) {
    for (int k = 0; k < pairs; ++k) {
      const std::string source = "127.0.0." + std::to_string(2 + k % 8);
      senders_.push_back(Greeted(ports[size_t(k) % ports.size()], source, Sender(k)));
      // The receiver sits one port further than its sender: with three nodes, pair 2 sends from
      // node 2 to node 0. With a single port both land on it.
      receivers_.push_back(Greeted(ports[size_t(k + 1) % ports.size()], source, Receiver(k)));
    }
  }
  ~Invitations() {
    // The thread uses the sockets and containers below, so it has to be joined before they are
    // destroyed. Its poll waits 5 ms at most, so it soon sees the flag.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int Welcomed() const { return welcomed_; }
  int Errors() const { return errors_; }

  void Play() {
    // With no pairs the thread must not start, since Run divides by the number of senders.
    if (!senders_.empty()) thread_ = std::thread([this] { Run(); });
  }
  // The delivery times since the last call, in microseconds.
  std::vector<double> Take() {
    std::lock_guard lock(mutex_);
    // Leaves an empty vector behind, so each sample is handed out once. RunClusterPhase also uses
    // this to throw the warm-up away.
    return std::exchange(latencies_, {});
  }

 private:
  static std::string Sender(int k) { return "bench" + std::to_string(100000 + k); }
  static std::string Receiver(int k) { return "guest" + std::to_string(100000 + k); }

  // Returns the connection even when it failed, so that index k names the same pair in both
  // vectors; the failure shows in errors_.
  std::unique_ptr<LeanWs> Greeted(uint16_t port, const std::string& source,
                                  const std::string& user) {
    auto ws = std::make_unique<LeanWs>();
    if (!ws->Open(port, "/chat", source.c_str())) {
      errors_++;
      return ws;
    }
    ws->Say(R"({"t":"hello","appId":"bench","appVersion":"1.1","region":"","userId":")" + user +
            R"(","secret":")" + std::string(64, 'a') + R"(","revision":2})");
    if (ws->ReadUntil("welcome").empty())
      errors_++;
    else
      welcomed_++;
    // From here on one thread serves every socket, so a read with nothing waiting has to return at
    // once instead of holding up the others.
    fcntl(ws->in.fd, F_SETFL, O_NONBLOCK);
    return ws;
  }

  // One recv, then every whole frame in what has come; false when the connection ended.
  bool Receive(LeanWs& ws, int receiver, Clock::time_point now) {
    if (!ws.in.Fill()) return errno == EAGAIN || errno == EWOULDBLOCK;
    // Take runs after the body, also on continue, so the payload view stays valid while it is
    // being used. An incomplete frame stays buffered for the next call.
    for (WsFrame frame; (frame = NextWs(ws.in.Pending())).size; ws.in.Take(frame.size)) {
      // WebSocket opcodes: 9 is a ping and wants a pong, 8 closes the connection, 1 is text.
      if (frame.opcode == 9) WriteAll(ws.in.fd, WsPong(frame.payload));
      if (frame.opcode == 8) return false;
      if (frame.opcode != 1) continue;
      const std::string_view text = frame.payload;
      if (text.find(R"("t":"error")") != std::string_view::npos) errors_++;
      const auto at = text.find(R"("message":")");
      // Senders come in with receiver -1: their error messages count, but they give no delivery
      // times.
      if (receiver < 0 || text.find(R"("t":"private")") == std::string_view::npos ||
          at == std::string_view::npos)
        continue;
      // The key with its quotes, colon and opening quote is 11 characters long. The number ends at
      // the closing quote, and 20 characters hold any positive 64-bit value.
      const int64_t sequence =
          std::strtoll(std::string(text.substr(at + 11, 20)).c_str(), nullptr, 10);
      // Sender k writes to receiver k alone, so the receiver's index finds the entry Invite made.
      // A second copy, or one that arrives after its entry expired, finds nothing and is ignored.
      const auto it = sent_.find({receiver, sequence});
      if (it == sent_.end()) continue;
      std::lock_guard lock(mutex_);
      latencies_.push_back(Micros(now - it->second));
      sent_.erase(it);
    }
    return true;
  }

  // One sender a step, each once a second: no burst queues the invitations behind each other.
  void Invite() {
    const size_t k = next_++ % senders_.size();
    // The number goes up once a round: three senders produce (0, 1), (1, 1), (2, 1), (0, 2), so
    // each pair of index and number is unique.
    if (k == 0) ++sequence_;
    // Taken before the write, so the time spent sending is part of the latency.
    const auto now = Clock::now();
    sent_[{int(k), sequence_}] = now;
    senders_[k]->Say(R"({"t":"private","to":")" + Receiver(int(k)) + R"(","message":")" +
                     std::to_string(sequence_) + R"("})");
    // What was not delivered in 5 s counts as lost.
    for (auto it = sent_.begin(); it != sent_.end();)
      it = now - it->second > 5s ? (errors_++, sent_.erase(it)) : std::next(it);
  }

  void Run() {
    std::vector<pollfd> fds;
    for (auto& ws : senders_) fds.push_back({ws->in.fd, POLLIN, 0});
    for (auto& ws : receivers_) fds.push_back({ws->in.fd, POLLIN, 0});
    // One second shared among the senders: 10 pairs give a step of 100 ms.
    const auto step = std::chrono::microseconds(1000000 / senders_.size());
    auto due = Clock::now();
    while (!stop_) {
      auto now = Clock::now();
      if (now >= due) {
        Invite();
        // Advances from the planned time, not from now, so small delays do not lower the rate.
        // After a long stall at most about one second of missed invitations is made up.
        due = std::max(due + step, now - 1s);
      }
      // Rounded up, so that a wait of 300 us does not become 0 and spin. The clamp turns an
      // overdue step into no wait and keeps stop_ checked every 5 ms.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
      if (poll(fds.data(), fds.size(), int(std::clamp<int64_t>(wait, 0, 5))) <= 0) continue;
      // Read again, because the time spent in poll belongs to the latency. All messages handled
      // after one wake-up share this arrival time.
      now = Clock::now();
      for (size_t i = 0; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        const bool isReceiver = i >= senders_.size();
        const int k = int(isReceiver ? i - senders_.size() : i);
        LeanWs& ws = isReceiver ? *receivers_[size_t(k)] : *senders_[size_t(k)];
        if (!Receive(ws, isReceiver ? k : -1, now)) {
          errors_++;
          // poll skips negative descriptors, so an ended connection neither wakes the loop again
          // nor counts twice.
          fds[i].fd = -1;
        }
      }
    }
  }

  std::vector<std::unique_ptr<LeanWs>> senders_, receivers_;
  std::map<std::pair<int, int64_t>, Clock::time_point> sent_;  // the thread's own
  // Guards latencies_, which the thread fills and Take empties from the caller's thread.
  std::mutex mutex_;
  std::vector<double> latencies_;
  std::atomic<int> welcomed_{0}, errors_{0};
  std::atomic<bool> stop_{false};
  int64_t sequence_ = 0;
  size_t next_ = 0;
  std::thread thread_;
};

// Redis's answer to one inline command ("INFO memory", "DBSIZE"), as text.
std::string AskRedis(uint16_t port, const std::string& command) {
  // Does not parse where the reply ends: it reads until 200 ms pass in silence or the connection
  // ends, so a call normally takes at least that long. No connection gives an empty string.
  const int fd = ConnectTcp(port);
  if (fd < 0) return {};
  WriteAll(fd, command + "\r\n");
  Inbound in;
  in.fd = fd;
  pollfd readable{fd, POLLIN, 0};
  while (poll(&readable, 1, 200) > 0 && in.Fill()) {
  }
  close(fd);
  return std::string(in.Pending());
}

// The value of a line of /metrics ("tarn_cluster_up"), or -1.
double MetricValue(const std::string& metrics, const std::string& name) {
  // The newline and the space pin the whole name, so longer names and lines with labels do not
  // match. Empty metrics give -1, which the start-up wait reads as not up yet.
  const auto at = metrics.find("\n" + name + " ");
  return at == std::string::npos ? -1 : std::stod(metrics.substr(at + name.size() + 2));
}

// The server's own relay histogram: (upper bound in seconds, calls at most that late).
std::vector<std::pair<double, double>> RelayBuckets(const std::string& metrics) {
  std::vector<std::pair<double, double>> buckets;
  std::istringstream lines(metrics);
  const std::string prefix = "tarn_relay_latency_seconds_bucket{le=\"";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string bound =
        line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size());
    // A line ending in le="0.001"} 42 becomes (0.001, 42). The open last bucket gets 1e9 as a
    // bound that sorts after the real ones.
    buckets.emplace_back(bound == "+Inf" ? 1e9 : std::stod(bound),
                         std::stod(line.substr(line.rfind(' ') + 1)));
  }
  return buckets;
}

// The bucket bound under which 99 % of the calls relayed between two readings were written.
double ServerP99(const std::vector<std::pair<double, double>>& before,
                 const std::vector<std::pair<double, double>>& after) {
  if (before.size() != after.size() || after.empty()) return -1;
  // Histogram buckets are cumulative, so the last one holds all calls, and differences between two
  // readings are cumulative too. If the differences are 50, 100 and 100, the total is 100 and the
  // second bound is returned.
  const double total = after.back().second - before.back().second;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i].second - before[i].second >= 0.99 * total) return after[i].first;
  return -1;
}

// What one run measured. ok stays false when a server does not start or some room is not ready,
// and ClusterMode then marks the row.
struct ClusterPhase {
  int nodes = 0;
  int connections = 0;
  Summary relay, invites;
  // errors covers the workers' measured window, while inviteErrors also includes failures from
  // connecting and warm-up.
  int64_t setupErrors = 0, errors = 0, lost = 0, inviteErrors = 0, redirects = 0;
  std::vector<double> nodeCpu;  // % of one core each
  std::vector<double> nodeP99;  // seconds, the bound of the server's own histogram bucket
  double redisCpu = 0;
  double idleKiBPerConnection = 0;
  int64_t redisBytes = 0, redisKeys = 0;
  bool ok = false;
};

// One run of the cluster with count nodes; 0 or -N: one or N separate servers without Redis,
// each room and its players on one of them.
ClusterPhase RunClusterPhase(const Options& o, int count) {
  ClusterPhase phase;
  phase.nodes = count;
  // Zero here means no Redis in all that follows: count -2 starts two servers but leaves nodes at
  // 0.
  const int nodes = std::max(0, count);
  std::string pattern = "/tmp/tarn-cluster-load-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a buffer that can be changed.
  const std::string dir = mkdtemp(pattern.data());
  Child redis;
  const uint16_t redisPort = FreePort();
  if (nodes > 0) {
    redis.pid =
        Spawn({o.redisServer, "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--dir",
               dir, "--appendonly", "yes", "--appendfsync", "everysec", "--save", "",
               "--maxclients", "1000", "--loglevel", "warning", "--logfile", dir + "/redis.log"});
    if (const int fd = ConnectTcp(redisPort); fd >= 0) close(fd);
  }
  std::vector<std::unique_ptr<TarnServer>> servers;
  for (int i = 0; i < std::max(1, std::abs(count)); ++i) {
    const uint16_t port = FreePort();
    // All the load comes from this one machine, so the per-host limits are raised far above what
    // the run needs.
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
    if (!servers.back()->Start(o, flags)) {
      std::fprintf(stderr, "load: could not start node %d\n", i);
      return phase;
    }
  }
  // One deadline shared by all nodes. When it passes the run goes on regardless.
  const auto upBy = Clock::now() + 10s;
  for (auto& server : servers)
    while (nodes > 0 && MetricValue(server->Metrics(), "tarn_cluster_up") != 1 &&
           Clock::now() < upBy)
      std::this_thread::sleep_for(50ms);
  std::vector<uint16_t> ports;
  // Server memory before any client connects, the base for the cost per connection.
  long rssEmpty = 0;
  for (auto& server : servers) {
    ports.push_back(server->port);
    rssEmpty += server->child.RssKiB();
  }
  std::string portList;
  for (uint16_t port : ports) portList += (portList.empty() ? "" : ",") + std::to_string(port);

  const auto workerFile = [&dir](int w) { return dir + "/worker" + std::to_string(w); };
  std::vector<std::unique_ptr<Child>> workers;
  for (int w = 0, first = 0; w < o.workers; ++w) {
    // The first workers take the remainder: 10 rooms over 4 workers gives 3, 3, 2, 2, starting at
    // rooms 0, 3, 6 and 8.
    const int share = o.rooms / o.workers + (w < o.rooms % o.workers ? 1 : 0);
    workers.push_back(std::make_unique<Child>());
    workers.back()->pid = Spawn(
        {"/proc/self/exe", "rooms-worker", "--ports", portList, "--rooms", std::to_string(share),
         "--first", std::to_string(first), "--seconds", std::to_string(o.seconds), "--threads",
         std::to_string(o.threads), "--cross", nodes > 0 ? "1" : "0", "--out", workerFile(w)});
    first += share;
  }
  const auto readyBy = Clock::now() + 300s;
  for (int w = 0; w < o.workers; ++w)
    while (!std::filesystem::exists(workerFile(w) + ".ready") && Clock::now() < readyBy)
      std::this_thread::sleep_for(50ms);
  // Without Redis the invitations stay on one server.
  Invitations invitations(nodes > 0 ? ports : std::vector<uint16_t>{ports[0]}, o.invites);
  std::this_thread::sleep_for(1s);
  long rssIdle = 0;
  for (auto& server : servers) rssIdle += server->child.RssKiB();
  // Two players a room and two users a pair: 200 rooms with 10 pairs make 420 connections.
  phase.connections = 2 * o.rooms + 2 * o.invites;
  phase.idleKiBPerConnection = double(rssIdle - rssEmpty) / phase.connections;

  // The workers look just for the existence of this file, so it is left empty.
  for (int w = 0; w < o.workers; ++w) std::ofstream(workerFile(w) + ".go").close();
  invitations.Play();
  std::this_thread::sleep_for(2s);  // the workers' warm-up
  std::vector<double> cpuStart;
  std::vector<std::vector<std::pair<double, double>>> bucketsStart;
  for (auto& server : servers) {
    cpuStart.push_back(server->child.CpuSeconds());
    bucketsStart.push_back(RelayBuckets(server->Metrics()));
  }
  const double redisStart = nodes > 0 ? redis.CpuSeconds() : 0;
  if (nodes > 0) {  // read while every room is there
    const std::string memory = AskRedis(redisPort, "INFO memory");
    // The name with its colon is 12 characters long, and the colon keeps used_memory_human and the
    // like from matching.
    const auto at = memory.find("used_memory:");
    if (at != std::string::npos) phase.redisBytes = std::atoll(memory.c_str() + at + 12);
    const std::string keys = AskRedis(redisPort, "DBSIZE");
    // Redis answers DBSIZE with an integer reply such as ":42", so the first character is skipped.
    if (keys.size() > 1) phase.redisKeys = std::atoll(keys.c_str() + 1);
  }
  // Drops the deliveries of the warm-up.
  invitations.Take();
  const auto start = Clock::now();
  // The two windows overlap but are not locked together: a worker starts counting 2 s after it
  // sees its .go file, the parent after the readings above.
  std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  for (size_t i = 0; i < servers.size(); ++i) {
    // 5 s of CPU in a 10 s window is 50 %; a node busy on several cores can pass 100.
    phase.nodeCpu.push_back(100 * (servers[i]->child.CpuSeconds() - cpuStart[i]) / elapsed);
    phase.nodeP99.push_back(ServerP99(bucketsStart[i], RelayBuckets(servers[i]->Metrics())));
  }
  if (nodes > 0) phase.redisCpu = 100 * (redis.CpuSeconds() - redisStart) / elapsed;
  phase.invites = Summarize(invitations.Take());
  // Read before the shutdown below: the invitation thread runs until this function returns and
  // would count the servers' closing connections as errors.
  phase.inviteErrors = invitations.Errors();

  std::vector<double> rtts;
  int ready = 0;
  for (int w = 0; w < o.workers; ++w) {
    const auto doneBy = Clock::now() + 60s;
    while (!std::filesystem::exists(workerFile(w)) && Clock::now() < doneBy)
      std::this_thread::sleep_for(50ms);
    std::ifstream in(workerFile(w));
    // If the file did not appear in time the reads fail and these stay 0, so the missing rooms
    // make ok false.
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
  // Clients stop first, then the servers, then Redis, and the directory goes last because workers
  // and Redis write into it.
  for (auto& worker : workers) worker->Stop();
  servers.clear();
  redis.Stop();
  std::filesystem::remove_all(dir);
  return phase;
}

}  // namespace

// rooms[first, first + rooms): sets them up, says so in OUT.ready, waits for OUT.go, plays for
// the warm-up and the measured seconds, and writes what it measured to OUT: a line of counts,
// then one round trip (microseconds) a line.
int RoomsWorkerMode(const Options& o) {
  if (o.ports.empty() || o.out.empty()) return 2;
  NodeRooms rooms(o.ports, o.first, o.rooms, o.cross);
  const auto setupStart = Clock::now();
  rooms.SetUp();
  std::ofstream(o.out + ".ready") << rooms.Ready() << "\n";
  // The limit counts from the start of set-up and keeps a worker from waiting forever for a parent
  // that is gone.
  while (!std::filesystem::exists(o.out + ".go") && Clock::now() - setupStart < 900s)
    std::this_thread::sleep_for(20ms);
  rooms.Play(o.threads);
  std::this_thread::sleep_for(2s);  // warm-up: every room has started its beat
  rooms.Count();
  // Splits the failures: those up to here are reported as set-up errors, together with rooms that
  // are not ready, and later ones as errors of the measurement.
  const int failedBefore = rooms.Failed();
  std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  int64_t lost = 0;
  const std::vector<double> rtts = rooms.Take(lost);
  const int failedMeasuring = rooms.Failed() - failedBefore;
  const int ready = rooms.Ready();
  rooms.Stop();
  std::ofstream result(o.out + ".tmp");
  result << ready << " " << (o.rooms - ready + failedBefore) << " " << failedMeasuring << " "
         << lost << " " << rooms.Redirects() << "\n";
  for (double rtt : rtts) result << rtt << "\n";
  result.close();
  // The parent reads OUT as soon as it exists. Renaming a closed file within one directory is
  // atomic, so it cannot see half of the results.
  std::filesystem::rename(o.out + ".tmp", o.out);
  return 0;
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
    const ClusterPhase p = RunClusterPhase(o, nodes);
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
    // The first column shows 3 for three nodes, "1 bare" for 0 and "3 bare" for -3.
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
    // Shows each row when its run ends, even through a pipe, as the next run can take minutes.
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace load

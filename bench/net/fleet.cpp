/*
 * Puts pairs of clients on message relays and reports what each relay delivers and costs: message
 * rate, round-trip time, CPU, memory, and behaviour when descriptors run out. Pairs are connected
 * with blocking calls on set-up threads, then switched to non-blocking and handed to Clients,
 * whose threads each own a fixed share of them on an epoll of their own. Receive cuts incoming
 * bytes into messages according to the pair's wire and passes them to a Behaviour, which queues
 * answers on the link for Flush to send. The mode's main thread steers the Pipeline and Beat
 * behaviours through a Window of atomics: it opens one system, sleeps, closes it and collects the
 * figures. NodeRooms offers the same rooms in separate steps, spread over the ports of several
 * nodes.
 */
#include "fleet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace load {
namespace {

// Selects how a pair is connected in SetUp and how its bytes are split into messages in Receive; a
// new value needs a branch in both.
enum class Wire { Floor, Mqtt, Nats, Ws };

const char* NameOf(Wire wire) {
  switch (wire) {
    case Wire::Floor:
      return "floor (byte relay)";
    case Wire::Mqtt:
      return "mosquitto (QoS 0)";
    case Wire::Nats:
      return "nats-server";
    case Wire::Ws:
      return "tarn-server";
  }
  return "?";
}

// The floor has no framing, so Receive finds message boundaries by this length alone and
// SetUpFloor has to send exactly this many bytes.
constexpr size_t kFloorMessage = 100;

struct Pair;

// One client connection: what it has received, and what it writes at the end of an event.
struct Link {
  // Holds the socket as well as the bytes received but not yet taken as messages.
  Inbound in;
  // Epoll events carry just the Link, so this is the way back to the wire, the system and the
  // messages to send. SetUpEach fills it in.
  Pair* pair = nullptr;
  // A starts the exchanges and B answers them; the behaviours branch on this.
  bool isA = false;
  // Answers to all messages of one recv gather here, so that they leave in one send where the
  // socket takes them whole.
  std::string out;
  // Set by a failed set-up, send or receive, or by a WebSocket close frame, and not cleared again.
  bool failed = false;
};

// Two clients that relay to each other through one system.
struct Pair {
  Wire wire = Wire::Floor;
  int system = 0;  // which of the run's systems it belongs to
  Link a, b;
  // Both are built once during set-up, so that sending under load is no more than an append.
  std::string toB, toA;  // the message each side sends, on the wire
  // The default value means that no call is waiting for its answer; Beat relies on this to tell
  // lost calls from answered ones.
  Clock::time_point sentAt{};
  // Used as an offset, not as a moment: a phase of 250 ms makes the call 250 ms after the start of
  // each round.
  Clock::time_point phase{};  // rooms: when in the second A calls
};

std::string SourceFor(int i) {
  return "127.0.0." + std::to_string(2 + i % 8);
}

// ---- the floor: a byte-copying relay of many pairs on one thread

class ByteRelay {
 public:
  // Listens on a loopback port picked by the kernel and starts the relay thread. On false no
  // thread runs, and the destructor then does nothing.
  bool Start() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_, 4096) != 0)
      return false;
    // The bind was to port 0, so the real port has to be read back.
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Gives the destructor a way to wake the thread out of its endless epoll_wait.
    stop_ = eventfd(0, EFD_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  uint16_t Port() const { return port_; }
  ~ByteRelay() {
    // The thread is joined before the descriptors are closed, because it still polls both until it
    // has seen the stop event.
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    [[maybe_unused]] auto n = write(stop_, &one, sizeof one);
    thread_.join();
    close(stop_);
    close(listener_);
  }

 private:
  // Connections pair up in the order they are accepted: 0 with 1, 2 with 3, ...
  void Run() {
    const int ep = epoll_create1(0);
    epoll_event ev{EPOLLIN, {}};
    ev.data.fd = listener_;
    epoll_ctl(ep, EPOLL_CTL_ADD, listener_, &ev);
    ev.data.fd = stop_;
    epoll_ctl(ep, EPOLL_CTL_ADD, stop_, &ev);
    // Indexed by descriptor, with -1 for none: if 7 and 8 are a pair, peer[7] is 8 and peer[8] is
    // 7.
    std::vector<int> peer;
    // An accepted connection without a partner yet. It stays off epoll until one arrives, so bytes
    // it sends early wait in the kernel.
    int waiting = -1;
    std::vector<char> buffer(65536);
    epoll_event events[256];
    for (;;) {
      const int n = epoll_wait(ep, events, 256, -1);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == stop_) {
          // Each side of a connected pair has its own entry, so this closes both.
          for (size_t c = 0; c < peer.size(); ++c)
            if (peer[c] >= 0) close(int(c));
          close(ep);
          return;
        }
        if (fd == listener_) {
          // The listener is non-blocking, so the loop ends when no connection is left to accept.
          // The accepted sockets are blocking, since accept4 gets no flags; recv is called on them
          // only after epoll has reported them.
          for (int c; (c = accept4(listener_, nullptr, nullptr, 0)) >= 0;) {
            int one = 1;
            // Without this, small messages could be held back by Nagle's algorithm and the floor
            // would look slower than it is.
            setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (peer.size() <= size_t(c)) peer.resize(size_t(c) + 1, -1);
            if (waiting < 0) {
              waiting = c;
              continue;
            }
            peer[size_t(c)] = waiting;
            peer[size_t(waiting)] = c;
            // The sockets go on epoll after both peer entries are set, so an event on either side
            // finds its partner.
            for (int side : {waiting, c}) {
              epoll_event add{EPOLLIN, {}};
              add.data.fd = side;
              epoll_ctl(ep, EPOLL_CTL_ADD, side, &add);
            }
            waiting = -1;
          }
          continue;
        }
        // Takes at most 64 KiB per event. Epoll is level-triggered here, so whatever is left is
        // reported again.
        const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
        const int other = peer[size_t(fd)];
        // The end of the stream or an error on one side ends both, and both entries go back to -1.
        if (got <= 0) {
          if (other >= 0) {
            close(other);
            peer[size_t(other)] = -1;
          }
          close(fd);
          peer[size_t(fd)] = -1;
          continue;
        }
        if (other >= 0) WriteAll(other, buffer.data(), size_t(got));
      }
    }
  }

  int listener_ = -1, stop_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

// ---- setting pairs up, blocking, before the sockets go on epoll

constexpr const char* kHello = R"({"t":"hello","appVersion":"bench","revision":1})";
// The revision that follows a redirect to another node.
constexpr const char* kClusterHello = R"({"t":"hello","appVersion":"bench","revision":2})";

// Connects A, then B, and needs to run on one thread: a connection of another pair in between
// would make the relay join the wrong two.
bool SetUpFloor(Pair& p, uint16_t port, int i) {
  const std::string source = SourceFor(i);
  p.a.in.fd = ConnectTcp(port, source.c_str());
  p.b.in.fd = ConnectTcp(port, source.c_str());
  // The content is never looked at, just the length.
  p.toB = p.toA = std::string(kFloorMessage, 'm');
  return p.a.in.fd >= 0 && p.b.in.fd >= 0;
}

// Each client subscribes to its own topic and publishes to the other's: in pair 3, A listens on
// p3/a and sends to p3/b.
bool SetUpMqtt(Pair& p, uint16_t port, int i) {
  const std::string source = SourceFor(i), n = std::to_string(i);
  p.toB = MqttPublish("p" + n + "/b", 100);
  p.toA = MqttPublish("p" + n + "/a", 100);
  return MqttConnect(port, "a" + n, "p" + n + "/a", p.a.in, source.c_str()) >= 0 &&
         MqttConnect(port, "b" + n, "p" + n + "/b", p.b.in, source.c_str()) >= 0;
}

// The same crossing as in SetUpMqtt, with subjects such as p3.a and p3.b.
bool SetUpNats(Pair& p, uint16_t port, int i) {
  const std::string source = SourceFor(i), n = std::to_string(i);
  p.toB = NatsPublish("p" + n + ".b", 100);
  p.toA = NatsPublish("p" + n + ".a", 100);
  return NatsConnect(port, "p" + n + ".a", p.a.in, source.c_str()) >= 0 &&
         NatsConnect(port, "p" + n + ".b", p.b.in, source.c_str()) >= 0;
}

// Takes the socket (and what it has received) over from a set-up client.
void Adopt(Link& link, LeanWs& ws) {
  // Bytes that came in together with the last set-up reply move along with the socket and are not
  // lost. Clearing ws.in leaves the link as the one holder of the descriptor.
  link.in = std::move(ws.in);
  ws.in = Inbound{};
}

// The room's port from a redirect ("url":"ws://127.0.0.1:PORT"), 0 when it is none.
uint16_t RedirectPort(const std::string& frame) {
  const auto url = frame.find(R"("url":"ws://)");
  const auto colon = url == std::string::npos ? url : frame.find(':', url + 13);
  return colon == std::string::npos ? 0
                                    : uint16_t(std::strtol(frame.c_str() + colon + 1, nullptr, 10));
}

// The guest's answer to joining room name: "joined", or a redirect followed to the room's node,
// as the game's client does; false when it was refused.
bool JoinAs(LeanWs& b, const std::string& name, const std::string& source, int* redirects) {
  // Frames that are neither joined, joinFailed nor a redirect are skipped while waiting. An empty
  // read ends the attempt as a failure.
  const std::string join = R"({"t":"joinRoom","name":")" + name + "\"}";
  b.Say(join);
  for (std::string f; !(f = b.Read()).empty();) {
    if (f.find(R"("t":"joined")") != std::string::npos) return true;
    if (f.find(R"("t":"redirect")") == std::string::npos) {
      if (f.find(R"("t":"joinFailed")") != std::string::npos) return false;
      continue;
    }
    const uint16_t port = RedirectPort(f);
    // A null redirects means that no other node is expected, so a redirect then counts as a
    // refusal, as does one without a readable port.
    if (!port || !redirects) return false;
    ++*redirects;
    // The new node knows nothing of this client, so it has to be greeted, and its welcome read,
    // before the join is repeated there. A further redirect is followed in the same way.
    b.Reset();
    if (!b.Open(port, "/game", source.c_str())) return false;
    b.Say(kClusterHello);
    if (b.ReadUntil("welcome").empty()) return false;
    b.Say(join);
  }
  return false;
}

// inRoom: A makes room 10000 + room and its player object, B joins; else both only greeted.
// Through a cluster's nodes (redirects not null) B may join through another node than A's.
bool SetUpTarn(Pair& p, uint16_t hostPort, uint16_t guestPort, int room, bool inRoom,
               int* redirects = nullptr) {
  // The steps wait for each other: A must have read "joined" before B asks for the room, or B
  // could ask for a room that does not exist yet. A then waits for "playerEntered", so the room is
  // known to hold both when set-up ends. Room 5 is named "10005".
  const std::string source = SourceFor(room);
  // A non-null redirects also selects the hello whose revision comes with redirects.
  const char* hello = redirects ? kClusterHello : kHello;
  LeanWs a, b;
  if (!a.Open(hostPort, "/game", source.c_str()) || !b.Open(guestPort, "/game", source.c_str()))
    return false;
  a.Say(hello);
  b.Say(hello);
  bool ok = !a.ReadUntil("welcome").empty() && !b.ReadUntil("welcome").empty();
  if (ok && inRoom) {
    const std::string name = std::to_string(10000 + room);
    a.Say(R"({"t":"createRoom","name":")" + name + R"(","visible":false})");
    ok = !a.ReadUntil("joined").empty();
    // Creates view 1001, which both of the pair's call frames address.
    a.Say(R"({"t":"instantiate","view":1001,"template":"OnLinePlayer"})");
    ok = ok && JoinAs(b, name, source, redirects) && !a.ReadUntil("playerEntered").empty();
  }
  // From here on a failed pair is completed as well, so that its sockets land in the links and can
  // be closed along with the others.
  p.toB = WsText(CallFrame("RPC_GameModeUpdate", 1001, room));
  p.toA = WsText(CallFrame("HideButtonRPC", 1001, room));
  Adopt(p.a, a);
  Adopt(p.b, b);
  return ok;
}

// Sets the pairs up on a few threads (the floor's in order: it pairs by the order of accepts);
// one(pair, i) connects pair i. The number that failed.
int SetUpEach(std::vector<std::unique_ptr<Pair>>& pairs, Wire wire, int system,
              const std::function<bool(Pair&, int)>& one) {
  // Hands each index to exactly one thread, so the pairs themselves need no lock.
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  const auto work = [&] {
    for (size_t i; (i = next++) < pairs.size();) {
      Pair& p = *pairs[i];
      p.wire = wire;
      p.system = system;
      p.a.pair = p.b.pair = &p;
      p.a.isA = true;
      // A pair is of use only as a whole, so both links are marked even if just one side failed.
      if (!one(p, int(i))) {
        failed++;
        p.a.failed = p.b.failed = true;
      }
      // The set-up clients rely on blocking reads, so the switch comes after them. F_SETFL
      // replaces the status flags, of which O_NONBLOCK is the one needed.
      for (Link* link : {&p.a, &p.b})
        if (link->in.fd >= 0) fcntl(link->in.fd, F_SETFL, O_NONBLOCK);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < (wire == Wire::Floor ? 1 : 8); ++t) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  return failed;
}

// One failed pair makes the whole set-up fail. NodeRooms calls SetUpEach directly because it goes
// on with the pairs that worked.
bool SetUp(std::vector<std::unique_ptr<Pair>>& pairs, Wire wire, int system, uint16_t port,
           bool inRoom) {
  const int failed = SetUpEach(pairs, wire, system, [&](Pair& p, int i) {
    switch (wire) {
      case Wire::Floor:
        return SetUpFloor(p, port, i);
      case Wire::Mqtt:
        return SetUpMqtt(p, port, i);
      case Wire::Nats:
        return SetUpNats(p, port, i);
      case Wire::Ws:
        break;
    }
    return SetUpTarn(p, port, port, i, inRoom);
  });
  if (failed) std::fprintf(stderr, "load: %d pairs of %s failed to set up\n", failed, NameOf(wire));
  return failed == 0;
}

// The pairs are allocated one by one because links, epoll events and client threads hold pointers
// to them, which must survive moves between vectors.
std::vector<std::unique_ptr<Pair>> MakePairs(int count) {
  std::vector<std::unique_ptr<Pair>> pairs;
  for (int i = 0; i < count; ++i) pairs.push_back(std::make_unique<Pair>());
  return pairs;
}

// Leaves the vector empty, so a second call does nothing.
void TearDown(std::vector<std::unique_ptr<Pair>>& pairs) {
  for (auto& p : pairs)
    for (Link* link : {&p->a, &p->b})
      if (link->in.fd >= 0) Reset(link->in.fd);
  pairs.clear();
}

// ---- the client threads

// What a mode does with the relayed messages and the time.
class Behaviour {
 public:
  virtual ~Behaviour() = default;
  // Called on the thread that owns the pair. An answer is appended to link.out, which Receive
  // sends after the last message of the event.
  virtual void OnMessage(Link& link, Clock::time_point now, int thread) = 0;
  // Sends what is due; the milliseconds until something is due next.
  virtual int Tick(const std::vector<Pair*>& mine, Clock::time_point now, int thread) = 0;
};

// Writes what the link queued during the event.
void Flush(Link& link) {
  // Continues after partial sends until the queue is empty. On an error the rest is dropped and
  // the link marked as failed; MSG_NOSIGNAL turns a closed peer into such an error instead of a
  // SIGPIPE that would end the process.
  size_t sent = 0;
  while (sent < link.out.size()) {
    const ssize_t n =
        send(link.in.fd, link.out.data() + sent, link.out.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Waits up to 100 ms for room in the socket and then tries again. The thread's other links
      // stand still meanwhile.
      pollfd writable{link.in.fd, POLLOUT, 0};
      poll(&writable, 1, 100);
    } else {
      link.failed = true;
      break;
    }
  }
  link.out.clear();
}

// One recv, then every whole message in what has come.
void Receive(Link& link, Clock::time_point now, Behaviour& behaviour, int thread) {
  if (!link.in.Fill()) {
    // Finding nothing to read is normal on a non-blocking socket and leaves the link as it is.
    if (errno != EAGAIN && errno != EWOULDBLOCK) link.failed = true;
    return;
  }
  const Wire wire = link.pair->wire;
  for (;;) {
    // Fetched anew on each turn because Take has consumed the message before. An incomplete
    // message stays for the next recv.
    const std::string_view pending = link.in.Pending();
    if (wire == Wire::Floor) {
      // With 250 bytes pending, two messages are handed on and 50 bytes stay.
      if (pending.size() < kFloorMessage) break;
      link.in.Take(kFloorMessage);
      behaviour.OnMessage(link, now, thread);
    } else if (wire == Wire::Mqtt) {
      const MqttPacket packet = NextMqtt(pending);
      if (!packet.size) break;
      link.in.Take(packet.size);
      // Type 3 is PUBLISH. Other packets, such as acknowledgements, are consumed without counting
      // as relayed messages.
      if (packet.type == 3) behaviour.OnMessage(link, now, thread);
    } else if (wire == Wire::Nats) {
      const NatsMessage message = NextNats(pending);
      if (!message.size) break;
      link.in.Take(message.size);
      // nats-server drops clients that leave its pings unanswered, so this must work under any
      // behaviour, even Quiet.
      if (message.kind == NatsMessage::Kind::Ping) link.out += "PONG\r\n";
      if (message.kind == NatsMessage::Kind::Msg) behaviour.OnMessage(link, now, thread);
    } else {
      const WsFrame frame = NextWs(pending);
      if (!frame.size) break;
      // Only text frames (opcode 1) with an rpc are relayed calls; room notices are consumed
      // silently. The payload is examined, and the pong built, before Take gives up the bytes.
      const bool call =
          frame.opcode == 1 && frame.payload.find(R"("t":"rpc")") != std::string_view::npos;
      if (frame.opcode == 9) link.out += WsPong(frame.payload);
      // Opcode 8 is the server's close. Run takes the link off epoll after this event.
      if (frame.opcode == 8) link.failed = true;
      link.in.Take(frame.size);
      if (call) behaviour.OnMessage(link, now, thread);
    }
  }
  if (!link.out.empty()) Flush(link);
}

class Clients {
 public:
  Clients(std::vector<Pair*> pairs, int threads, Behaviour& behaviour)
      : behaviour_(behaviour), mine_(size_t(threads)) {
    // Deals the pairs out in turn: five pairs on two threads give 0, 2, 4 and 1, 3. Both links of
    // a pair share a thread, so its fields need no lock during relaying. The lists are complete
    // before the first thread starts; threads must be at least 1.
    for (size_t i = 0; i < pairs.size(); ++i) mine_[i % mine_.size()].push_back(pairs[i]);
    for (int t = 0; t < threads; ++t) threads_.emplace_back([this, t] { Run(t); });
  }
  ~Clients() {
    // The threads notice this within about one wait of at most 5 ms. Joining them here means that
    // the behaviour may be destroyed afterwards.
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  // Counts connections, not pairs: a pair with both sides broken adds 2.
  int Failed() const {
    int failed = 0;
    for (const auto& list : mine_)
      for (const Pair* p : list) failed += p->a.failed + p->b.failed;
    return failed;
  }

 private:
  void Run(int t) {
    const int ep = epoll_create1(0);
    for (Pair* p : mine_[size_t(t)])
      for (Link* link : {&p->a, &p->b}) {
        // Level-triggered, which is what allows Receive to do a single recv per event.
        epoll_event ev{EPOLLIN, {}};
        ev.data.ptr = link;
        epoll_ctl(ep, EPOLL_CTL_ADD, link->in.fd, &ev);
      }
    epoll_event events[256];
    while (!stop_) {
      const int wait = behaviour_.Tick(mine_[size_t(t)], Clock::now(), t);
      // The clamp bounds how late a thread sees stop_ or a new window: a Tick that asks for 400 ms
      // still gets 5.
      const int n = epoll_wait(ep, events, 256, std::clamp(wait, 0, 5));
      // One time for the whole batch, taken right after the wait, so the work on earlier links is
      // not added to the round trips of later ones.
      const auto now = Clock::now();
      for (int i = 0; i < n; ++i) {
        Link& link = *static_cast<Link*>(events[i].data.ptr);
        Receive(link, now, behaviour_, t);
        // A broken socket stays readable and would wake the loop without end. It is only removed
        // from epoll here; closing it is left to the owner of the pairs.
        if (link.failed) epoll_ctl(ep, EPOLL_CTL_DEL, link.in.fd, nullptr);
      }
    }
    close(ep);
  }

  Behaviour& behaviour_;
  std::vector<std::vector<Pair*>> mine_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
};

std::vector<Pair*> Pointers(const std::vector<std::unique_ptr<Pair>>& pairs) {
  std::vector<Pair*> out;
  for (const auto& p : pairs) out.push_back(p.get());
  return out;
}

// A system's window: which system is on, since when and until when; the threads see a new one by
// its generation.
struct Window {
  // -1 while no system is on, which matches no pair.
  std::atomic<int> system{-1};
  std::atomic<int> generation{0};
  // Clock ticks since the clock's epoch, kept as a plain integer so that it can be atomic.
  std::atomic<int64_t> endNs{0};
  std::atomic<bool> counted{false};  // false while warming up
  // Runs for each pipeline message, hence the relaxed loads. It turns false when the end time
  // passes, even before Close has run.
  bool Live(const Pair& p, Clock::time_point now) const {
    return p.system == system.load(std::memory_order_relaxed) &&
           now.time_since_epoch().count() < endNs.load(std::memory_order_relaxed);
  }
  void Open(int s, Clock::duration length) {
    // The generation is raised last. A thread that saw it earlier could read the old system,
    // remember the generation as seen and miss the window.
    endNs = (Clock::now() + length).time_since_epoch().count();
    system = s;
    ++generation;
  }
  void Close() {
    // The new generation makes Beat rebuild its list for system -1, which leaves it empty and
    // stops the calls.
    system = -1;
    ++generation;
  }
};

// The alignment puts each thread's entry on a cache line of its own, so that threads do not slow
// each other down by writing to a shared one.
struct alignas(64) ThreadCounts {
  // One slot per system number, which must therefore stay below 8; PipelineMode has at most five.
  std::vector<int64_t> messages = std::vector<int64_t>(8, 0);
  int seenGeneration = 0;
};

// ---- pipeline

class Pipeline final : public Behaviour {
 public:
  Pipeline(int threads, int inflight) : counts_(size_t(threads)), inflight_(inflight) {}
  Window window;

  void OnMessage(Link& link, Clock::time_point now, int thread) override {
    // Counts what arrives on either side, so a call and its answer are two messages. Each arrival
    // at A sends the next call while the window is live, which keeps the number in flight
    // constant.
    Pair& p = *link.pair;
    const bool live = window.Live(p, now);
    if (live && window.counted.load(std::memory_order_relaxed))
      ++counts_[size_t(thread)].messages[size_t(p.system)];
    if (!link.isA)
      link.out += p.toA;  // B always answers: a closed window drains
    else if (live)
      link.out += p.toB;
  }

  int Tick(const std::vector<Pair*>& mine, Clock::time_point, int thread) override {
    ThreadCounts& c = counts_[size_t(thread)];
    // Starts each window once per thread by sending inflight_ calls per pair; from then on
    // OnMessage keeps them going. With 16 in flight, 16 calls or answers of each pair are on their
    // way at a time.
    const int generation = window.generation;
    if (generation == c.seenGeneration) return 5;
    c.seenGeneration = generation;
    const int system = window.system;
    for (Pair* p : mine) {
      if (p->system != system) continue;
      for (int k = 0; k < inflight_; ++k) p->a.out += p->toB;
      Flush(p->a);
    }
    return 5;
  }

  // The counters are plain integers, so they are summed after the last window, when Live keeps the
  // threads from adding to them.
  int64_t Messages(int system) const {
    int64_t total = 0;
    for (const auto& c : counts_) total += c.messages[size_t(system)];
    return total;
  }

 private:
  std::vector<ThreadCounts> counts_;
  const int inflight_;
};

// ---- rooms: each A calls once a second at its own phase, B answers, A times it

class Beat final : public Behaviour {
 public:
  explicit Beat(int threads) : threads_(size_t(threads)) {}
  Window window;

  void OnMessage(Link& link, Clock::time_point now, int thread) override {
    Pair& p = *link.pair;
    if (!link.isA) {
      link.out += p.toA;
      return;
    }
    // Nothing is outstanding, so there is no start to measure this answer from.
    if (p.sentAt == Clock::time_point{}) return;
    const double rtt = Micros(now - p.sentAt);
    // Marks the call as answered, also while warming up; otherwise the next round would take it
    // for lost.
    p.sentAt = {};
    if (!window.counted) return;
    PerThread& mine = threads_[size_t(thread)];
    // Take empties the same vector from the mode's thread.
    std::lock_guard lock(mine.mutex);
    mine.rtts.push_back(rtt);
  }

  int Tick(const std::vector<Pair*>& pairs, Clock::time_point now, int thread) override {
    PerThread& mine = threads_[size_t(thread)];
    const int generation = window.generation;
    // A new window starts a fresh round from now. Sorting by phase means that only the pair at the
    // cursor has to be checked for being due.
    if (generation != mine.seenGeneration) {
      mine.seenGeneration = generation;
      mine.due.clear();
      for (Pair* p : pairs)
        if (p->system == window.system) mine.due.push_back(p);
      std::sort(mine.due.begin(), mine.due.end(),
                [](const Pair* x, const Pair* y) { return x->phase < y->phase; });
      mine.cursor = 0;
      mine.round = now;
    }
    // Sends every call that is due and returns the wait for the next. With phases of 100 and 400
    // ms, a tick at 150 ms sends the first and returns 250.
    while (!mine.due.empty()) {
      Pair& p = *mine.due[mine.cursor];
      const auto at = mine.round + p.phase.time_since_epoch();
      // Rounded up: 0.3 ms left gives 1, where rounding down would give 0 and make the thread
      // spin.
      if (at > now) return int(std::chrono::ceil<std::chrono::milliseconds>(at - now).count());
      if (p.sentAt != Clock::time_point{} && window.counted) {
        std::lock_guard lock(mine.mutex);
        ++mine.lost;  // no answer within a second
      }
      p.sentAt = now;
      p.a.out += p.toB;
      Flush(p.a);
      if (++mine.cursor == mine.due.size()) {
        mine.cursor = 0;
        // Advances by exactly one second from the planned start, not from now, so late ticks do
        // not shift the schedule.
        mine.round += 1s;
      }
    }
    return 5;
  }

  // The round trips and the calls lost so far, which are then forgotten.
  std::vector<double> Take(int64_t& lost) {
    // Adds to lost instead of setting it, so a caller can sum over several windows. The threads
    // are locked one after another, so the result is not a snapshot of a single moment.
    std::vector<double> all;
    for (PerThread& t : threads_) {
      std::lock_guard lock(t.mutex);
      all.insert(all.end(), t.rtts.begin(), t.rtts.end());
      t.rtts.clear();
      lost += t.lost;
      t.lost = 0;
    }
    return all;
  }

 private:
  struct PerThread {
    // Guards rtts and lost, which Take shares; the fields below them belong to the client thread
    // alone.
    std::mutex mutex;
    std::vector<double> rtts;
    int64_t lost = 0;
    int seenGeneration = 0;
    std::vector<Pair*> due;  // this window's pairs by phase
    size_t cursor = 0;
    Clock::time_point round{};
  };
  // Sized once in the constructor and never resized, since a mutex cannot be moved.
  std::vector<PerThread> threads_;
};

// Answers pings; nothing else happens.
class Quiet final : public Behaviour {
 public:
  // The pongs come from Receive itself, so an empty handler is enough to keep idle connections
  // alive.
  void OnMessage(Link&, Clock::time_point, int) override {}
  int Tick(const std::vector<Pair*>&, Clock::time_point, int) override { return 5; }
};

}  // namespace

// Keeps the pairs of all systems connected for the whole run and switches the load between them. A
// missing nats-server costs only its rows; any other server or pair that fails to come up ends the
// mode with 1.
int PipelineMode(const Options& o) {
  ByteRelay relay;
  Mosquitto mosquitto;
  Nats nats, natsOneThread;
  TarnServer tarn;
  if (!relay.Start() || !mosquitto.Start(o) ||
      !tarn.Start(o, {"--threads", "1", "--rate", "1000000", "--rate-burst", "1000000",
                      "--max-connections-per-host", "100000"})) {
    std::fprintf(stderr, "load: could not start the relays\n");
    return 1;
  }
  struct System {
    const char* name;
    Wire wire;
    uint16_t port;
    const Child* process;
  };
  std::vector<System> systems = {
      {NameOf(Wire::Floor), Wire::Floor, relay.Port(), nullptr},
      {NameOf(Wire::Mqtt), Wire::Mqtt, mosquitto.port, &mosquitto.child}};
  const bool withNats =
      access(o.nats.c_str(), X_OK) == 0 && nats.Start(o) && natsOneThread.Start(o, 1);
  if (!withNats) {
    std::fprintf(stderr, "load: no nats-server at %s; measuring without it\n", o.nats.c_str());
  } else {
    systems.push_back({"nats-server", Wire::Nats, nats.port, &nats.child});
    systems.push_back(
        {"nats-server, 1 thread", Wire::Nats, natsOneThread.port, &natsOneThread.child});
  }
  systems.push_back({NameOf(Wire::Ws), Wire::Ws, tarn.port, &tarn.child});
  // The ratios at the end go by position: floor 0, mosquitto 1, the two nats-servers 2 and 3 if
  // present, tarn-server last.
  const size_t count = systems.size(), ours = count - 1;
  std::vector<std::unique_ptr<Pair>> all;
  for (size_t s = 0; s < count; ++s) {
    auto pairs = MakePairs(o.pairs);
    // The position in systems becomes the pair's system number, which ties window, counters and
    // table rows together.
    if (!SetUp(pairs, systems[s].wire, int(s), systems[s].port, true)) return 1;
    for (auto& p : pairs) all.push_back(std::move(p));
  }
  Pipeline pipeline(o.threads, o.inflight);
  Clients clients(Pointers(all), o.threads, pipeline);
  // Rounds of two seconds each, the systems in turn, so that all see the same machine; a
  // round of half a second each first warms them up.
  const int rounds = std::max(1, o.seconds / 2);
  const auto window = 2s;
  std::vector<double> cpu(count, 0.0);
  // Round 0 is the warm-up and enters neither messages nor CPU. With 10 seconds asked for, rounds
  // is 5 and r runs from 0 to 5.
  for (int r = 0; r <= rounds; ++r) {
    for (size_t s = 0; s < count; ++s) {
      const Child* server = systems[s].process;
      const double before = server ? server->CpuSeconds() : 0;
      const auto length = r == 0 ? Clock::duration(500ms) : Clock::duration(window);
      // Set before the window opens, so that its first messages already see the right value.
      pipeline.window.counted = r > 0;
      pipeline.window.Open(int(s), length);
      std::this_thread::sleep_for(length);
      pipeline.window.Close();
      if (server && r > 0) cpu[s] += server->CpuSeconds() - before;
      std::this_thread::sleep_for(200ms);  // what is in flight drains
    }
  }
  // Counted rounds only: five of them make 10 s per system.
  const double seconds = std::chrono::duration<double>(window).count() * rounds;
  std::vector<double> rate(count);
  std::printf(
      "%d pairs, %d calls in flight each, 100-byte messages, one tarn-server thread, %d client "
      "threads; %d rounds of 2 s each\n",
      o.pairs, o.inflight, o.threads, rounds);
  std::printf("%-24s %14s %12s\n", "", "messages/s", "server CPU");
  for (size_t s = 0; s < count; ++s) {
    rate[s] = double(pipeline.Messages(int(s))) / seconds;
    // CPU is a share of one core, so a server with several threads can exceed 100%. The floor runs
    // inside this process and has no process of its own to measure, hence its 0.
    std::printf("%-24s %14.0f %11.0f%%\n", systems[s].name, rate[s],
                systems[s].process ? 100 * cpu[s] / seconds : 0.0);
  }
  std::printf("tarn / mosquitto: %.2fx; tarn / floor: %.2fx", rate[ours] / rate[1],
              rate[ours] / rate[0]);
  if (withNats)
    std::printf("; tarn / nats-server: %.2fx, / nats-server on 1 thread: %.2fx",
                rate[ours] / rate[2], rate[ours] / rate[3]);
  std::printf("; failed connections: %d\n", clients.Failed());
  std::printf("server's drops and errors: %s; polls before sleeping: %s\n", tarn.Drops().c_str(),
              tarn.Counter("tarn_spins_total").c_str());
  TearDown(all);
  return 0;
}

// tarn-server's polls before sleeping so far (0 for a server that has none).
double Spins(const TarnServer& tarn) {
  const std::string count = tarn.Counter("tarn_spins_total");
  // A "-" would make std::stod throw.
  return count == "-" ? 0 : std::stod(count);
}

// Measures memory first, on connected but silent rooms, and only then starts the client threads
// for the timed calls.
int RoomsMode(const Options& o) {
  Mosquitto mosquitto;
  TarnServer tarn;
  if (!mosquitto.Start(o) ||
      !tarn.Start(o, {"--max-connections", "100000", "--max-connections-per-host", "100000"})) {
    std::fprintf(stderr, "load: could not start the servers\n");
    return 1;
  }
  std::this_thread::sleep_for(200ms);
  const Wire wires[] = {Wire::Mqtt, Wire::Ws};
  const uint16_t ports[] = {mosquitto.port, tarn.port};
  const Child* servers[] = {&mosquitto.child, &tarn.child};
  long rssEmpty[2], rssIdle[2];
  double setupSeconds[2];
  std::vector<std::unique_ptr<Pair>> all;
  // A fixed seed, so the phases are the same from run to run.
  std::mt19937 random(7);
  for (int s = 0; s < 2; ++s) {
    // Taken before this server's own pairs connect; the growth from here to rssIdle is what its
    // connections cost.
    rssEmpty[s] = servers[s]->RssKiB();
    auto pairs = MakePairs(o.rooms);
    const auto start = Clock::now();
    if (!SetUp(pairs, wires[s], s, ports[s], true)) return 1;
    setupSeconds[s] = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& p : pairs) {
      p->phase = Clock::time_point(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 999)(random)));
      all.push_back(std::move(p));
    }
  }
  std::this_thread::sleep_for(1s);
  for (int s = 0; s < 2; ++s) rssIdle[s] = servers[s]->RssKiB();
  Beat beat(o.threads);
  Clients clients(Pointers(all), o.threads, beat);
  // Two rounds, the systems in turn; each time a second and a half to start the beat first.
  std::vector<double> rtts[2];
  int64_t lost[2] = {0, 0};
  double cpu[2] = {0, 0}, measured[2] = {0, 0};
  double spinsMeasured = 0;  // tarn-server's polls before sleeping while measured
  const auto length = std::chrono::seconds(std::max(2, o.seconds / 2));
  for (int r = 0; r < 2; ++r) {
    for (int s = 0; s < 2; ++s) {
      beat.window.counted = false;
      // Beat goes by system and generation and not by the end time, so the calls go on until
      // Close.
      beat.window.Open(s, length + 2s);
      std::this_thread::sleep_for(1500ms);
      int64_t ignored = 0;
      // Throws away what a thread may still have recorded after the previous Take.
      beat.Take(ignored);
      beat.window.counted = true;
      const double before = servers[s]->CpuSeconds();
      const double spinsBefore = s == 1 ? Spins(tarn) : 0;
      const auto start = Clock::now();
      std::this_thread::sleep_for(length);
      cpu[s] += servers[s]->CpuSeconds() - before;
      if (s == 1) spinsMeasured += Spins(tarn) - spinsBefore;
      measured[s] += std::chrono::duration<double>(Clock::now() - start).count();
      // Counting stops before the results are taken, so a call still under way is neither timed
      // nor lost.
      beat.window.counted = false;
      auto got = beat.Take(lost[s]);
      rtts[s].insert(rtts[s].end(), got.begin(), got.end());
      beat.window.Close();
      std::this_thread::sleep_for(1200ms);  // the last answers come in
    }
  }
  std::printf(
      "%d rooms (%d connections) on each, a round trip a second each, 100-byte calls; "
      "%d client threads, %.0f s measured each\n",
      o.rooms, 2 * o.rooms, o.threads, measured[0]);
  std::printf("%-20s %9s %9s %9s %7s %8s %12s %16s %9s\n", "", "p50 us", "p99 us", "max us", "lost",
              "CPU", "CPU/1k rooms", "per idle conn", "set-up");
  Summary sum[2];
  for (int s = 0; s < 2; ++s) {
    sum[s] = Summarize(rtts[s]);
    const double percent = 100 * cpu[s] / measured[s];
    // CPU per 1000 rooms is scaled linearly: 5% with 500 rooms is shown as 10%. Memory is divided
    // by two connections per room.
    std::printf("%-20s %9.0f %9.0f %9.0f %7lld %7.1f%% %11.2f%% %12.2f KiB %8.1fs\n",
                NameOf(wires[s]), sum[s].p50, sum[s].p99, sum[s].max, (long long)lost[s], percent,
                percent * 1000 / o.rooms, double(rssIdle[s] - rssEmpty[s]) / (2 * o.rooms),
                setupSeconds[s]);
  }
  std::printf("tarn / mosquitto: p50 %.2fx, p99 %.2fx, CPU %.2fx; failed connections: %d\n",
              sum[1].p50 / sum[0].p50, sum[1].p99 / sum[0].p99,
              (cpu[1] / measured[1]) / (cpu[0] / measured[0]), clients.Failed());
  std::printf("server's drops and errors: %s; polls before sleeping: %s (%.0f while measured)\n",
              tarn.Drops().c_str(), tarn.Counter("tarn_spins_total").c_str(), spinsMeasured);
  TearDown(all);
  return 0;
}

// Starts the servers one after the other, each gone before the next begins, so neither weighs on
// the other's figures.
int IdleMode(const Options& o) {
  const Wire wires[] = {Wire::Mqtt, Wire::Ws};
  double perConnection[2][2];
  // An odd number is rounded down: 1001 gives 500 pairs and 1000 connections.
  const int pairs = o.connections / 2;
  for (int s = 0; s < 2; ++s) {
    Mosquitto mosquitto;
    TarnServer tarn;
    const bool up = s == 0 ? mosquitto.Start(o)
                           : tarn.Start(o, {"--max-connections", "100000",
                                            "--max-connections-per-host", "100000"});
    if (!up) {
      std::fprintf(stderr, "load: could not start %s\n", NameOf(wires[s]));
      return 1;
    }
    const Child& server = s == 0 ? mosquitto.child : tarn.child;
    std::this_thread::sleep_for(200ms);
    const long empty = server.RssKiB();
    auto all = MakePairs(pairs);
    if (!SetUp(all, wires[s], 0, s == 0 ? mosquitto.port : tarn.port, false)) return 1;
    // The threads are needed even without load, since somebody has to answer the server's pings.
    Quiet quiet;
    Clients clients(Pointers(all), o.threads, quiet);
    // Right after, and once the server has been quiet for a while (tarn-server pings at 4 s).
    std::this_thread::sleep_for(1s);
    perConnection[s][0] = double(server.RssKiB() - empty) / (2 * pairs);
    std::this_thread::sleep_for(6s);
    // Measured against the same empty server as the first figure, so it includes that growth.
    perConnection[s][1] = double(server.RssKiB() - empty) / (2 * pairs);
    if (clients.Failed())
      std::printf("%s: %d connections failed\n", NameOf(wires[s]), clients.Failed());
    TearDown(all);
  }
  std::printf(
      "%d greeted idle connections on each (tarn-server: hello and welcome on /game; "
      "mosquitto: CONNECT and SUBSCRIBE)\n",
      2 * pairs);
  std::printf("%-20s %18s %18s\n", "", "after 1 s (KiB)", "after 7 s (KiB)");
  for (int s = 0; s < 2; ++s)
    std::printf("%-20s %18.2f %18.2f\n", NameOf(wires[s]), perConnection[s][0],
                perConnection[s][1]);
  std::printf("tarn / mosquitto after 7 s: %.2fx\n", perConnection[1][1] / perConnection[0][1]);
  return 0;
}

int FdCapMode(const Options& o) {
  const char* names[] = {"mosquitto", "tarn-server"};
  std::printf("%d connections (no data) to a server allowed %d descriptors, watched %d s\n",
              o.connections, o.descriptors, o.seconds);
  std::printf("%-14s %18s %18s %10s %10s %14s\n", "", "closed in 0.5 s", "closed at the end", "CPU",
              "log lines", "serves again");
  for (int s = 0; s < 2; ++s) {
    Mosquitto mosquitto;
    TarnServer tarn;
    const bool up = s == 0 ? mosquitto.Start(o, o.descriptors)
                           : tarn.Start(o, {"--max-connections-per-host", "100000"}, o.descriptors);
    if (!up) return 1;
    const Child& server = s == 0 ? mosquitto.child : tarn.child;
    const uint16_t port = s == 0 ? mosquitto.port : tarn.port;
    std::this_thread::sleep_for(200ms);
    // Only what is logged after this point is counted.
    const size_t logBefore = s == 0 ? mosquitto.Log().size() : tarn.Log().size();
    std::vector<int> fds;
    for (int i = 0; i < o.connections; ++i) {
      const std::string source = SourceFor(i);
      const int fd = ConnectTcp(port, source.c_str());
      // The kernel completes handshakes for connections the server has not accepted yet, so a
      // connect can succeed beyond the server's limit. Those refused outright are left out of the
      // totals.
      if (fd >= 0) fds.push_back(fd);
    }
    const double cpuStart = server.CpuSeconds();
    const auto start = Clock::now();
    // Remembers what was found closed, so the later count includes the earlier one.
    std::vector<bool> closed(fds.size(), false);
    const auto count = [&] {
      size_t n = 0;
      for (size_t i = 0; i < fds.size(); ++i) {
        if (!closed[i]) {
          pollfd p{fds[i], POLLIN, 0};
          char byte;
          // Readable with nothing to receive means the end of the stream or a reset. A byte of
          // data leaves the connection counted as open.
          closed[i] = poll(&p, 1, 0) > 0 && recv(fds[i], &byte, 1, MSG_DONTWAIT) <= 0;
        }
        n += closed[i];
      }
      return n;
    };
    std::this_thread::sleep_for(500ms);
    const size_t early = count();
    // Measured from start, so the first half second is part of o.seconds.
    std::this_thread::sleep_until(start + std::chrono::seconds(o.seconds));
    const size_t late = count();
    const double cpu = 100 * (server.CpuSeconds() - cpuStart) / o.seconds;
    const std::string log = (s == 0 ? mosquitto.Log() : tarn.Log()).substr(logBefore);
    const auto lines = std::count(log.begin(), log.end(), '\n');
    // These connections hold the server's descriptors and have to go before the probe below can
    // succeed.
    for (int fd : fds) Reset(fd);
    // Once the descriptors are back, a client is served again.
    bool serves = false;
    // Up to 50 tries at 100 ms intervals, each with fresh clients, since the server needs time to
    // notice the closed connections.
    for (int attempt = 0; attempt < 50 && !serves; ++attempt) {
      std::this_thread::sleep_for(100ms);
      Inbound in;
      LeanWs ws;
      serves = s == 0 ? MqttConnect(port, "again", "again", in) >= 0
                      : ws.Open(port) && (ws.Say(kHello), !ws.ReadUntil("welcome").empty());
      if (in.fd >= 0) close(in.fd);
    }
    std::printf("%-14s %13zu/%-4zu %13zu/%-4zu %9.1f%% %10ld %14s\n", names[s], early, fds.size(),
                late, fds.size(), cpu, long(lines), serves ? "yes" : "no");
  }
  return 0;
}

struct NodeRooms::State {
  std::vector<uint16_t> ports;
  int first = 0, count = 0;
  // Adds 1 to the guest's place in ports, so that it starts on the next node.
  bool cross = false;
  std::vector<std::unique_ptr<Pair>> pairs;  // the ready ones
  // Atomic because the set-up threads add to it side by side.
  std::atomic<int> redirects{0};
  std::unique_ptr<Beat> beat;
  // Declared last and so destroyed first: its threads use beat and pairs.
  std::unique_ptr<Clients> clients;
};

// Only stores the settings; connecting is left to SetUp.
NodeRooms::NodeRooms(std::vector<uint16_t> ports, int first, int count, bool cross)
    : state_(std::make_unique<State>()) {
  state_->ports = std::move(ports);
  state_->first = first;
  state_->count = count;
  state_->cross = cross;
}

NodeRooms::~NodeRooms() {
  Stop();
}

void NodeRooms::SetUp() {
  State& s = *state_;
  auto pairs = MakePairs(s.count);
  const size_t n = s.ports.size();
  SetUpEach(pairs, Wire::Ws, 0, [&s, n](Pair& p, int i) {
    // Numbered from first, so processes with separate ranges do not claim the same room. With 3
    // nodes, room 5 is made on node 2 and, with cross, joined through node 0; with one node both
    // are the same.
    const int room = s.first + i;
    int redirects = 0;
    const bool ok = SetUpTarn(p, s.ports[size_t(room) % n], s.ports[size_t(room + s.cross) % n],
                              room, true, &redirects);
    // Redirects of a pair that failed in the end count too.
    s.redirects += redirects;
    return ok;
  });
  // The seed depends on first, so that processes with different ranges do not call in the same
  // rhythm.
  std::mt19937 random(uint32_t(7 + s.first));
  for (auto& p : pairs) {
    // A failed room is closed and left out, and the others go on; Ready tells how many are left.
    if (p->a.failed) {
      for (Link* link : {&p->a, &p->b})
        if (link->in.fd >= 0) Reset(link->in.fd);
      continue;
    }
    p->phase = Clock::time_point(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 999)(random)));
    s.pairs.push_back(std::move(p));
  }
}

int NodeRooms::Ready() const {
  return int(state_->pairs.size());
}

int NodeRooms::Redirects() const {
  return state_->redirects;
}

void NodeRooms::Play(int threads) {
  State& s = *state_;
  // Calls start at once but stay uncounted until Count. The window is opened before the threads
  // exist, and its generation of 1 differs from their initial 0, so the first Tick picks it up.
  // System 0 is the number SetUp gave the pairs.
  s.beat = std::make_unique<Beat>(threads);
  s.beat->window.counted = false;
  s.beat->window.Open(0, std::chrono::hours(24));
  s.clients = std::make_unique<Clients>(Pointers(s.pairs), threads, *s.beat);
}

std::vector<double> NodeRooms::Take(int64_t& lost) {
  // Before Play and after Stop the result is empty and lost is left unchanged.
  return state_->beat ? state_->beat->Take(lost) : std::vector<double>{};
}

void NodeRooms::Count() {
  int64_t ignored = 0;
  // What came before is dropped first, so later calls of Take begin with the counted part.
  Take(ignored);
  if (state_->beat) state_->beat->window.counted = true;
}

int NodeRooms::Failed() const {
  // Covers connections that broke during play; rooms that failed in set-up are not among them.
  return state_->clients ? state_->clients->Failed() : 0;
}

void NodeRooms::Stop() {
  // The order matters: destroying the clients joins their threads, which use both the beat and the
  // pairs. A repeated call finds nothing left to do, so the destructor may follow an explicit
  // Stop.
  state_->clients.reset();
  state_->beat.reset();
  TearDown(state_->pairs);
}

}  // namespace load

#include "ws_session.h"

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <mutex>
#include <vector>

#include "handler.h"
#include "log.h"
#include "outbox.h"
#include "rate_limiter.h"
#include "readable_socket.h"
#include "spinner.h"
#include "timeout_wheel.h"
#include "ws_reader.h"

namespace tarn::server {
namespace {

namespace asio = boost::asio;
using net::protocol::ErrorCode;

// A session runs on the plain socket of its thread's io_context, non-blocking: it reads when the
// socket says there is something (into the thread's buffer, so that an idle connection holds
// none) and writes its queued frames at once, waiting only when the socket is full. This is the
// hot path of every relayed call.
using Socket = ReadableSocket;

constexpr std::size_t kGatherFrames = 32;      // frames one write takes: two buffers each, of 64
constexpr std::size_t kReadBytes = 64 * 1024;  // what one read takes at most
constexpr auto kCloseWait = std::chrono::seconds(1);  // for the peer to finish a close

int CloseCodeFor(ErrorCode code) {
  return code == ErrorCode::Shutdown ? 1001 : 1008;
}

Clock::duration PingAfter(const Config& config) {
  return std::chrono::milliseconds(config.idleTimeoutMs / 2);
}
Clock::duration PongTimeout(const Config& config) {
  return std::chrono::milliseconds(config.pongTimeoutMs > 0 ? config.pongTimeoutMs
                                                            : config.idleTimeoutMs / 2);
}
Clock::duration FrameTimeout(const Config& config) {
  return std::chrono::milliseconds(config.frameTimeoutMs);
}
Clock::duration HelloTimeout(const Config& config) {
  return std::chrono::milliseconds(config.handshakeTimeoutMs);
}
// A tenth of the shortest time-out, so that each is kept to within a tenth.
Clock::duration WheelTick(const Config& config) {
  const auto shortest = std::min(
      {HelloTimeout(config), PingAfter(config), PongTimeout(config), FrameTimeout(config)});
  return std::clamp<Clock::duration>(shortest / 10, std::chrono::milliseconds(10),
                                     std::chrono::milliseconds(250));
}

unsigned char* ReadBuffer() {
  static thread_local std::vector<unsigned char> buffer(kReadBytes);
  return buffer.data();
}

class WsSession;

// While the thread handles what one connection read, the frames it queues for connections of
// this thread are written when it is done: a read that brought four calls for one player
// leaves in one write to that player.
class WriteBatch {
 public:
  WriteBatch() { ++depth_; }
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;
  static bool Open() { return depth_ > 0; }
  static void Defer(std::shared_ptr<WsSession> session) { later_.push_back(std::move(session)); }

 private:
  static thread_local int depth_;
  static thread_local std::vector<std::shared_ptr<WsSession>> later_;
};

thread_local int WriteBatch::depth_ = 0;
thread_local std::vector<std::shared_ptr<WsSession>> WriteBatch::later_;

class WsSession final : public Peer,
                        public TimeoutWheel::Entry,
                        private WsReader::Sink,
                        public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(Socket socket, Path path, ServerContext& context, uint64_t id,
            Clock::time_point acceptedAt, HostSlot slot)
      : socket_(std::move(socket)),
        path_(path),
        context_(context),
        id_(id),
        acceptedAt_(acceptedAt),
        slot_(std::move(slot)),
        wheel_(TimeoutWheel::Of(static_cast<asio::io_context&>(
                                    asio::query(socket_.get_executor(), asio::execution::context)),
                                WheelTick(context.config))),
        spinner_(Spinner::Of(static_cast<asio::io_context&>(
                                 asio::query(socket_.get_executor(), asio::execution::context)),
                             std::chrono::microseconds(context.config.spinUs))),
        reader_(context.config.maxMessageBytes),
        limiter_(context.config.ratePerSecond, context.config.rateBurst) {}

  ~WsSession() override { Finish(); }

  void Run(std::string upgrade, std::string early) {
    handler_ = path_ == Path::Game ? MakeGameHandler(context_, weak_from_this(), slot_.Host())
                                   : MakeChatHandler(context_, weak_from_this(), slot_.Host());
    context_.sessions.Add(id_, weak_from_this());
    ServerMetrics().ConnectionOpened(path_);
    registered_ = true;
    Log(LogLevel::Debug, "session.open")("conn", id_)("path",
                                                      path_ == Path::Game ? "game" : "chat");
    boost::system::error_code ec;
    socket_.non_blocking(true, ec);
    heardAt_ = Clock::now();
    WriteBatch batch;
    Queue(std::make_shared<const std::string>(std::move(upgrade)), 0, {}, {}, true);
    if (!early.empty())
      Read(reinterpret_cast<unsigned char*>(early.data()), early.size(), heardAt_);
    wheel_.Schedule(*this, Due());
    OnReadable({});
  }

  // Frames enter an inbox in the order they are sent (under the room's lock, for room events),
  // and leave it in that order. On this connection's own thread the inbox is drained at once, so
  // a reply or a relay between two players of one thread is written without a trip through the
  // scheduler; from another thread a drain is posted.
  void Send(Frame frame, Clock::time_point relayStart) override {
    Enqueue(Incoming{std::move(frame), {}, relayStart});
  }

  void SendLatest(Frame frame, Frame key) override {
    Enqueue(Incoming{std::move(frame), std::move(key), {}});
  }

  // On the connection's own thread the bye follows what was queued before it at once (in the
  // same write, when a batch is open).
  void Close(ErrorCode code) override {
    if (socket_.get_executor().running_in_this_thread()) return DoClose(code);
    asio::post(socket_.get_executor(), [self = shared_from_this(), code] { self->DoClose(code); });
  }

  uint64_t Id() const override { return id_; }

  // What the work queues leaves in one write.
  void Post(std::function<void()> work) override {
    asio::post(socket_.get_executor(), [work = std::move(work)] {
      WriteBatch batch;
      work();
    });
  }

  // A timer of its own: this is for the rare answer held back on purpose.
  void PostAfter(Clock::duration delay, std::function<void()> work) override {
    auto timer = std::make_shared<asio::steady_timer>(socket_.get_executor(), delay);
    timer->async_wait([timer, work = std::move(work)](boost::system::error_code ec) {
      if (ec) return;
      WriteBatch batch;
      work();
    });
  }

  // Written what the write batch held back.
  void Flush() {
    flushPending_ = false;
    if (closed_ || cutOff_ || waitingToWrite_) return;
    static thread_local std::vector<asio::const_buffer> buffers;
    while (!outbox_.Empty()) {
      buffers.clear();
      outbox_.Gather(buffers, kGatherFrames);
      boost::system::error_code ec;
      const std::size_t written = socket_.write_some(buffers, ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) return WaitToWrite();
      if (ec) return LostWhile("write", ec);
      Clock::time_point now{};
      outbox_.Written(written, [&now](bool frame, Clock::time_point relayStart) {
        if (frame) ServerMetrics().MessageOut();
        if (relayStart == Clock::time_point{}) return;
        if (now == Clock::time_point{}) now = Clock::now();
        ServerMetrics().ObserveRelay(now - relayStart);
      });
      if (written < asio::buffer_size(buffers)) return WaitToWrite();
    }
    if (!closeQueued_) return;
    // The close frame is out.
    if (peerClosed_) return HardClose();
    if (failed_) socket_.shutdown(Socket::shutdown_send, ignored_);
  }

 private:
  struct Incoming {
    Frame frame;
    Frame key;
    Clock::time_point relayStart;
  };

  void Enqueue(Incoming incoming) {
    bool post = false;
    {
      std::lock_guard lock(inboxMutex_);
      inbox_.push_back(std::move(incoming));
      post = !drainPosted_;
      drainPosted_ = true;
    }
    if (socket_.get_executor().running_in_this_thread()) return Drain();
    if (post) asio::post(socket_.get_executor(), [self = shared_from_this()] { self->Drain(); });
  }

  void Drain() {
    WriteBatch batch;  // written after the inbox is unlocked
    std::lock_guard lock(inboxMutex_);
    for (Incoming& in : inbox_)
      Queue(std::move(in.frame), WsReader::kText, in.relayStart, std::move(in.key), false);
    inbox_.clear();
    drainPosted_ = false;
  }

  // Runs on the connection's thread. The bye, the close and the answers to pings are forced in
  // past the queue limit.
  void Queue(Frame frame, unsigned opcode, Clock::time_point relayStart, Frame key, bool force) {
    if (closed_ || cutOff_ || (closing_ && !force)) return;
    if (!force && !key && outbox_.Counted() >= context_.config.writeQueueLimit) {
      ServerMetrics().Dropped(Drop::SlowConsumer);
      Log(LogLevel::Warn, "session.slow_consumer")("conn", id_)("queued",
                                                                uint64_t(outbox_.Counted()));
      return HardClose();
    }
    outbox_.Push(std::move(frame), opcode, relayStart, std::move(key));
    if (!WriteBatch::Open()) return Flush();
    if (flushPending_) return;
    flushPending_ = true;
    WriteBatch::Defer(shared_from_this());
  }

  void QueueControl(unsigned opcode, std::string payload) {
    Queue(std::make_shared<const std::string>(std::move(payload)), opcode, {}, {}, true);
  }

  void QueueClose(int code) {
    if (closeQueued_) return;
    closeQueued_ = true;
    QueueControl(WsReader::kClose, {char(code >> 8), char(code & 0xff)});
  }

  void WaitToWrite() {
    waitingToWrite_ = true;
    socket_.async_wait(Socket::wait_write,
                       [self = shared_from_this()](boost::system::error_code ec) {
                         self->waitingToWrite_ = false;
                         if (ec) return self->Fail(ec, "write");
                         self->Flush();
                       });
  }

  void WaitToRead() {
    socket_.AsyncWaitReadable(
        [self = shared_from_this()](boost::system::error_code ec) { self->OnReadable(ec); });
  }

  void OnReadable(boost::system::error_code ec) {
    if (ec) return Fail(ec, "read");
    if (closed_) return;
    const Clock::time_point began = Clock::now();
    ReadAndWait(began);
    spinner_.Handled(began);
  }

  // Reads until the socket has nothing more, one read for whatever has come; what that queues
  // is written before it returns.
  void ReadAndWait(Clock::time_point now) {
    WriteBatch batch;
    unsigned char* const buffer = ReadBuffer();
    for (;;) {
      boost::system::error_code ec;
      const std::size_t size = socket_.read_some(asio::buffer(buffer, kReadBytes), ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) break;
      if (ec) return Fail(ec, "read");
      Read(buffer, size, now);
      if (size < kReadBytes) break;
    }
    WaitToRead();
  }

  void Read(unsigned char* data, std::size_t size, Clock::time_point now) {
    if (failed_ || cutOff_) return;  // what follows a fault means nothing
    readAt_ = now;
    const auto fault = reader_.Feed(data, size, readAt_, *this);
    if (limited_ && !closing_) OnOverRate();
    if (fault != WsReader::Fault::None) return OnFault(fault);
    if (const auto open = reader_.OpenSince(); open != Clock::time_point{})
      wheel_.Schedule(*this, open + FrameTimeout(context_.config));
  }

  // Every frame the client begins costs a token, control frames and empty fragments too.
  bool OnFrameBegun() override {
    if (!limited_ && !closing_ && !limiter_.Allow(readAt_)) limited_ = true;
    return !limited_;
  }

  void OnMessage(WsReader::Kind kind, std::string_view payload) override {
    heardAt_ = readAt_;
    switch (kind) {
      case WsReader::Kind::Text:
        ServerMetrics().MessageIn();
        if (!closing_) handler_->OnFrame(payload, readAt_);
        break;
      case WsReader::Kind::Binary:
        ServerMetrics().MessageIn();
        if (!closing_) Refuse(*this, ErrorCode::BadJson, "binary frames are not read");
        break;
      case WsReader::Kind::Ping:
        if (!closeQueued_) QueueControl(WsReader::kPong, std::string(payload));
        break;
      case WsReader::Kind::Pong:
        pingSentAt_ = {};
        break;
      case WsReader::Kind::Close:
        // The peer ends it: answered with its own code, then the connection is closed.
        if (closeQueued_) return HardClose();
        peerClosed_ = true;
        StartClosing();
        if (payload.size() >= 2)
          QueueClose((static_cast<unsigned char>(payload[0]) << 8) |
                     static_cast<unsigned char>(payload[1]));
        else
          QueueClose(1000);
        break;
    }
  }

  void OnOverRate() {
    ServerMetrics().Dropped(Drop::RateLimited);
    Refuse(*this, ErrorCode::RateLimited);
    DoClose(ErrorCode::RateLimited);
  }

  // A frame the protocol does not allow, or too large: the close says why, and what the client
  // sends after it is read and dropped until it closes too.
  void OnFault(WsReader::Fault fault) {
    if (fault == WsReader::Fault::TooBig) {
      ServerMetrics().Dropped(Drop::TooLarge);
      Log(LogLevel::Info, "session.too_large")("conn", id_);
    } else {
      Log(LogLevel::Debug, "session.error")("conn", id_)("during", "read")("error", int(fault));
    }
    failed_ = true;
    StartClosing();
    QueueClose(int(fault));
  }

  void StartClosing() {
    if (closing_) return;
    closing_ = true;
    closingSince_ = Clock::now();
    wheel_.Schedule(*this, closingSince_ + kCloseWait);
  }

  // Says bye, lets the queue drain, then sends the close frame; a peer that does not finish
  // the close in time is cut off.
  void DoClose(ErrorCode code) {
    if (closing_ || closed_) return;
    Log(LogLevel::Info, "session.close")("conn", id_)("code", net::protocol::CodeName(code));
    StartClosing();
    Queue(MakeFrame(net::protocol::Bye{code}), WsReader::kText, {}, {}, true);
    QueueClose(CloseCodeFor(code));
  }

  // The next moment something is due: the end of the close, the hello's deadline, the pong's
  // deadline while a ping is out (else the time to ping), and the deadline of a frame or
  // message the client has left open.
  Clock::time_point Due() const {
    const Config& config = context_.config;
    if (closing_) return closingSince_ + kCloseWait;
    auto due = pingSentAt_ != Clock::time_point{} ? pingSentAt_ + PongTimeout(config)
                                                  : heardAt_ + PingAfter(config);
    if (!handler_->Greeted()) due = std::min(due, acceptedAt_ + HelloTimeout(config));
    if (const auto open = reader_.OpenSince(); open != Clock::time_point{})
      due = std::min(due, open + FrameTimeout(config));
    return due;
  }

  Clock::time_point OnDue(Clock::time_point now) override {
    if (closed_ || cutOff_) return {};
    const Config& config = context_.config;
    if (closing_) {
      if (now - closingSince_ < kCloseWait) return Due();
      HardClose();
      return {};
    }
    if (!handler_->Greeted() && now - acceptedAt_ >= HelloTimeout(config)) {
      ServerMetrics().Dropped(Drop::HandshakeTimeout);
      DoClose(ErrorCode::HandshakeTimeout);
      return Due();
    }
    if (pingSentAt_ != Clock::time_point{} && now - pingSentAt_ >= PongTimeout(config)) {
      CutOff(Drop::IdleTimeout, "pong");
      return {};
    }
    const auto open = reader_.OpenSince();
    if (open != Clock::time_point{} && now - open >= FrameTimeout(config)) {
      CutOff(Drop::SlowFrame, "frame");
      return {};
    }
    if (pingSentAt_ == Clock::time_point{} && now - heardAt_ >= PingAfter(config)) {
      pingSentAt_ = now;
      QueueControl(WsReader::kPing, {});
    }
    // Quiet for a while, or pinged: the buffers a burst left behind go back.
    if (outbox_.Empty()) outbox_.Release();
    reader_.Release();
    {
      std::lock_guard lock(inboxMutex_);
      if (inbox_.empty()) std::vector<Incoming>().swap(inbox_);
    }
    return Due();
  }

  // A peer that is gone or stalling gets no goodbye: it would not read it.
  void CutOff(Drop reason, const char* waitedFor) {
    ServerMetrics().Dropped(reason);
    Log(LogLevel::Info, "session.timeout")("conn", id_)("during", waitedFor);
    HardClose();
  }

  // Closes the socket; the wait on it ends with an error, and that ends the session.
  void HardClose() {
    if (cutOff_) return;
    cutOff_ = true;
    socket_.shutdown(Socket::shutdown_both, ignored_);
    socket_.close(ignored_);
  }

  void LostWhile(const char* what, boost::system::error_code ec) {
    if (ec != asio::error::broken_pipe && ec != asio::error::connection_reset)
      Log(LogLevel::Debug, "session.error")("conn", id_)("during", what)("error", ec.message());
    HardClose();
  }

  void Fail(boost::system::error_code ec, const char* what) {
    if (ec != asio::error::operation_aborted && ec != asio::error::eof &&
        ec != asio::error::bad_descriptor && ec != asio::error::connection_reset)
      Log(LogLevel::Debug, "session.error")("conn", id_)("during", what)("error", ec.message());
    Finish();
  }

  // The connection is over: leave rooms and presence once, leave the wheel.
  void Finish() {
    if (closed_) return;
    closed_ = true;
    TimeoutWheel::Remove(*this);
    if (handler_) handler_->OnClosed();
    if (registered_) {
      context_.sessions.Remove(id_);
      ServerMetrics().ConnectionClosed(path_);
    }
    socket_.close(ignored_);
  }

  Socket socket_;
  const Path path_;
  ServerContext& context_;
  const uint64_t id_;
  const Clock::time_point acceptedAt_;
  const HostSlot slot_;
  TimeoutWheel& wheel_;
  Spinner& spinner_;
  WsReader reader_;
  Outbox outbox_;
  std::mutex inboxMutex_;
  std::vector<Incoming> inbox_;
  std::unique_ptr<Handler> handler_;
  RateLimiter limiter_;
  Clock::time_point readAt_{};
  Clock::time_point heardAt_{};     // the last whole message, ping or pong
  Clock::time_point pingSentAt_{};  // the epoch while no ping waits for its pong
  Clock::time_point closingSince_{};
  boost::system::error_code ignored_;
  bool drainPosted_ = false;
  bool registered_ = false;
  bool flushPending_ = false;
  bool waitingToWrite_ = false;
  bool closing_ = false;      // bye or close on its way: only they are written
  bool closeQueued_ = false;  // the close frame is queued
  bool peerClosed_ = false;   // the peer's close came first
  bool failed_ = false;       // the peer broke the protocol
  bool limited_ = false;      // over the rate: nothing more is read into the handler
  bool cutOff_ = false;       // the socket is closed
  bool closed_ = false;
};

WriteBatch::~WriteBatch() {
  if (--depth_ > 0) return;
  // A flush never queues for another connection, so the list does not grow while it is walked.
  for (std::size_t i = 0; i < later_.size(); ++i) later_[i]->Flush();
  later_.clear();
}

}  // namespace

void StartWebSocket(asio::ip::tcp::socket socket, std::string upgrade, std::string early, Path path,
                    ServerContext& context, Clock::time_point acceptedAt, HostSlot slot) {
  // Accepted connections live on an io_context of the pool: the session takes the descriptor
  // onto that context's own executor type.
  auto& io =
      static_cast<asio::io_context&>(asio::query(socket.get_executor(), asio::execution::context));
  boost::system::error_code ec;
  const auto protocol = socket.local_endpoint(ec).protocol();
  Socket plain(io.get_executor());
  if (!ec) {
    const auto native = socket.release(ec);
    if (!ec) {
      plain.assign(protocol, native, ec);
      if (ec) ::close(native);
    }
  }
  if (ec) {
    Log(LogLevel::Warn, "session.unwrap_failed")("error", ec.message());
    return;
  }
  const uint64_t id = context.sessions.NextId();
  std::make_shared<WsSession>(std::move(plain), path, context, id, acceptedAt, std::move(slot))
      ->Run(std::move(upgrade), std::move(early));
}

}  // namespace tarn::server

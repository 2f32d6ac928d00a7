#include "ws_session.h"

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <mutex>

#include "handler.h"
#include "log.h"
#include "metered_socket.h"
#include "rate_limiter.h"

namespace tarn::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using net::protocol::ErrorCode;

// A session runs on the plain socket, bound to its thread's io_context: every read and write
// skips the type-erased executor and the timed stream's wrapping. This is the hot path of every
// relayed call. The session keeps its own time-outs (hello, ping and pong, frames).
using Socket = MeteredSocket::Socket;

websocket::close_code CloseCodeFor(ErrorCode code) {
  return code == ErrorCode::Shutdown ? websocket::close_code::going_away
                                     : websocket::close_code::policy_error;
}

class WsSession final : public Peer, public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(Socket socket, Path path, ServerContext& context, uint64_t id,
            Clock::time_point acceptedAt, HostSlot slot)
      : ws_(std::move(socket)),
        path_(path),
        context_(context),
        id_(id),
        acceptedAt_(acceptedAt),
        slot_(std::move(slot)),
        helloTimer_(ws_.get_executor()),
        closeTimer_(ws_.get_executor()),
        keepAliveTimer_(ws_.get_executor()),
        limiter_(context.config.ratePerSecond, context.config.rateBurst),
        pingAfter_(std::chrono::milliseconds(context.config.idleTimeoutMs / 2)),
        pongTimeout_(std::chrono::milliseconds(context.config.pongTimeoutMs > 0
                                                   ? context.config.pongTimeoutMs
                                                   : context.config.idleTimeoutMs / 2)),
        frameTimeout_(std::chrono::milliseconds(context.config.frameTimeoutMs)) {}

  ~WsSession() override { Finish(); }

  void Run(beast::http::request<beast::http::empty_body> request) {
    handler_ = path_ == Path::Game ? MakeGameHandler(context_, weak_from_this(), slot_.Host())
                                   : MakeChatHandler(context_, weak_from_this(), slot_.Host());
    context_.sessions.Add(id_, weak_from_this());
    ServerMetrics().ConnectionOpened(path_);
    registered_ = true;

    const auto helloDeadline =
        acceptedAt_ + std::chrono::milliseconds(context_.config.handshakeTimeoutMs);
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout =
        std::max<Clock::duration>(helloDeadline - Clock::now(), std::chrono::milliseconds(1));
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    ws_.set_option(timeout);
    ws_.read_message_max(context_.config.maxMessageBytes);
    ws_.text(true);
    // Runs inside the stream's read, where the stream must not be used: what needs it is posted.
    ws_.next_layer().SetListener([this](std::size_t frames) { OnFrames(frames); });
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      heardAt_ = Clock::now();
      if (kind == websocket::frame_type::pong) pingSentAt_ = {};
    });

    helloTimer_.expires_at(helloDeadline);
    helloTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->OnHelloDeadline();
    });
    ws_.async_accept(request,
                     [self = shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
  }

  // Frames enter an inbox in the order they are sent (under the room's lock, for room events),
  // and leave it in that order. On this connection's own thread the inbox is drained at once, so
  // a reply or a relay between two players of one thread starts its write without a trip
  // through the scheduler; from another thread a drain is posted.
  void Send(Frame frame, Clock::time_point relayStart) override {
    bool post = false;
    {
      std::lock_guard lock(inboxMutex_);
      inbox_.push_back(Pending{std::move(frame), relayStart});
      post = !drainPosted_;
      drainPosted_ = true;
    }
    if (ws_.get_executor().running_in_this_thread()) return Drain();
    if (post) asio::post(ws_.get_executor(), [self = shared_from_this()] { self->Drain(); });
  }

  void Close(ErrorCode code) override {
    asio::post(ws_.get_executor(), [self = shared_from_this(), code] { self->DoClose(code); });
  }

  uint64_t Id() const override { return id_; }

  void Post(std::function<void()> work) override {
    asio::post(ws_.get_executor(), std::move(work));
  }

 private:
  struct Pending {
    Frame frame;
    Clock::time_point relayStart;
  };

  void OnAccept(beast::error_code ec) {
    if (ec) return Fail(ec, "accept");
    accepted_ = true;
    Log(LogLevel::Debug, "session.open")("conn", id_)("path",
                                                      path_ == Path::Game ? "game" : "chat");
    heardAt_ = Clock::now();
    ArmKeepAlive();
    DoRead();
  }

  // Every frame the client begins costs a token, control frames and empty fragments too.
  void OnFrames(std::size_t frames) {
    if (frames > 0 && !limited_ && !closing_ && !limiter_.Allow(Clock::now(), double(frames))) {
      limited_ = true;
      Post([self = shared_from_this()] { self->OnOverRate(); });
    }
    if (ws_.next_layer().Meter().OpenSince() != Clock::time_point{}) ArmKeepAlive();
  }

  void OnOverRate() {
    ServerMetrics().Dropped(Drop::RateLimited);
    Refuse(*this, ErrorCode::RateLimited);
    Close(ErrorCode::RateLimited);  // posted like the error, so it follows it
  }

  // The next moment something is due: the pong's deadline while a ping is out, else the time
  // to ping; and the deadline of a frame or message the client has left open.
  Clock::time_point KeepAliveDue() const {
    auto due =
        pingSentAt_ != Clock::time_point{} ? pingSentAt_ + pongTimeout_ : heardAt_ + pingAfter_;
    if (const auto open = ws_.next_layer().Meter().OpenSince(); open != Clock::time_point{})
      due = std::min(due, open + frameTimeout_);
    return due;
  }

  void ArmKeepAlive() {
    const auto due = KeepAliveDue();
    if (keepAliveArmed_ && due >= keepAliveDue_) return;  // the earlier wake-up looks again
    keepAliveArmed_ = true;
    keepAliveDue_ = due;
    keepAliveTimer_.expires_at(due);
    keepAliveTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->OnKeepAlive();
    });
  }

  void OnKeepAlive() {
    keepAliveArmed_ = false;
    if (closed_) return;
    const auto now = Clock::now();
    const auto open = ws_.next_layer().Meter().OpenSince();
    if (pingSentAt_ != Clock::time_point{} && now - pingSentAt_ >= pongTimeout_)
      return CutOff(Drop::IdleTimeout, "pong");
    if (open != Clock::time_point{} && now - open >= frameTimeout_)
      return CutOff(Drop::SlowFrame, "frame");
    if (pingSentAt_ == Clock::time_point{} && now - heardAt_ >= pingAfter_ && !closing_) {
      pingSentAt_ = now;
      ws_.async_ping({}, [self = shared_from_this()](beast::error_code) {});
    }
    ArmKeepAlive();
  }

  // A peer that is gone or stalling gets no goodbye: it would not read it.
  void CutOff(Drop reason, const char* waitedFor) {
    ServerMetrics().Dropped(reason);
    Log(LogLevel::Info, "session.timeout")("conn", id_)("during", waitedFor);
    HardClose();
  }

  void OnHelloDeadline() {
    if (closed_ || (handler_ && handler_->Greeted())) return;
    ServerMetrics().Dropped(Drop::HandshakeTimeout);
    if (accepted_)
      DoClose(ErrorCode::HandshakeTimeout);
    else
      HardClose();
  }

  void DoRead() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnRead(ec);
    });
  }

  void OnRead(beast::error_code ec) {
    if (ec) return Fail(ec, "read");
    const auto now = Clock::now();
    heardAt_ = now;
    ServerMetrics().MessageIn();
    if (!closing_ && !limited_) {
      if (!ws_.got_text()) {
        Refuse(*this, ErrorCode::BadJson, "binary frames are not read");
      } else {
        const auto data = buffer_.cdata();
        handler_->OnFrame(std::string_view(static_cast<const char*>(data.data()), data.size()),
                          now);
      }
    }
    buffer_.consume(buffer_.size());
    DoRead();
  }

  void Drain() {
    std::deque<Pending> batch;
    {
      std::lock_guard lock(inboxMutex_);
      batch.swap(inbox_);
      drainPosted_ = false;
    }
    for (Pending& pending : batch) Queue(std::move(pending.frame), pending.relayStart, false);
  }

  // Runs on the connection's thread. The bye is forced in past the queue limit.
  void Queue(Frame frame, Clock::time_point relayStart, bool force) {
    if (closed_ || (closing_ && !force)) return;
    if (queue_.size() >= context_.config.writeQueueLimit && !force) {
      ServerMetrics().Dropped(Drop::SlowConsumer);
      Log(LogLevel::Warn, "session.slow_consumer")("conn", id_)("queued", uint64_t(queue_.size()));
      return HardClose();
    }
    queue_.push_back(Pending{std::move(frame), relayStart});
    if (queue_.size() == 1 && !writing_) DoWrite();
  }

  void DoWrite() {
    writing_ = true;
    ws_.async_write(
        asio::buffer(*queue_.front().frame),
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnWrite(ec); });
  }

  void OnWrite(beast::error_code ec) {
    writing_ = false;
    if (ec) return Fail(ec, "write");
    ServerMetrics().MessageOut();
    if (queue_.front().relayStart != Clock::time_point{})
      ServerMetrics().ObserveRelay(Clock::now() - queue_.front().relayStart);
    queue_.pop_front();
    if (!queue_.empty()) return DoWrite();
    if (closing_) DoCloseFrame();
  }

  // Says bye, lets the queue drain, then sends the close frame; a peer that does not finish
  // the close in time is cut off.
  void DoClose(ErrorCode code) {
    if (closing_ || closed_) return;
    closing_ = true;
    closeCode_ = code;
    Log(LogLevel::Info, "session.close")("conn", id_)("code", net::protocol::CodeName(code));
    closeTimer_.expires_after(std::chrono::milliseconds(1000));
    closeTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->HardClose();
    });
    if (!accepted_) return HardClose();
    Queue(MakeFrame(net::protocol::Bye{code}), {}, true);
  }

  void DoCloseFrame() {
    if (closeSent_) return;
    closeSent_ = true;
    ws_.async_close(CloseCodeFor(closeCode_), [self = shared_from_this()](beast::error_code) {});
  }

  void HardClose() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).close(ignored);
  }

  void Fail(beast::error_code ec, const char* what) {
    if (ec == beast::error::timeout) {
      ServerMetrics().Dropped(Drop::IdleTimeout);
      Log(LogLevel::Info, "session.timeout")("conn", id_)("during", what);
    } else if (ec == websocket::error::message_too_big) {
      ServerMetrics().Dropped(Drop::TooLarge);
      Log(LogLevel::Info, "session.too_large")("conn", id_);
    } else if (ec != asio::error::operation_aborted && ec != websocket::error::closed &&
               ec != asio::error::eof) {
      Log(LogLevel::Debug, "session.error")("conn", id_)("during", what)("error", ec.message());
    }
    Finish();
  }

  // The connection is over: leave rooms and presence once, stop the timers.
  void Finish() {
    if (closed_) return;
    closed_ = true;
    queue_.clear();
    helloTimer_.cancel();
    closeTimer_.cancel();
    keepAliveTimer_.cancel();
    if (handler_) handler_->OnClosed();
    if (registered_) {
      context_.sessions.Remove(id_);
      ServerMetrics().ConnectionClosed(path_);
    }
    beast::error_code ignored;
    if (beast::get_lowest_layer(ws_).is_open()) beast::get_lowest_layer(ws_).close(ignored);
  }

  websocket::stream<MeteredSocket> ws_;
  const Path path_;
  ServerContext& context_;
  const uint64_t id_;
  const Clock::time_point acceptedAt_;
  const HostSlot slot_;
  asio::steady_timer helloTimer_;
  asio::steady_timer closeTimer_;
  asio::steady_timer keepAliveTimer_;
  beast::flat_buffer buffer_;
  std::deque<Pending> queue_;
  std::mutex inboxMutex_;
  std::deque<Pending> inbox_;
  bool drainPosted_ = false;
  std::unique_ptr<Handler> handler_;
  RateLimiter limiter_;
  const Clock::duration pingAfter_;
  const Clock::duration pongTimeout_;
  const Clock::duration frameTimeout_;
  Clock::time_point heardAt_{};     // the last whole message, ping or pong
  Clock::time_point pingSentAt_{};  // the epoch while no ping waits for its pong
  Clock::time_point keepAliveDue_{};
  bool keepAliveArmed_ = false;
  ErrorCode closeCode_ = ErrorCode::Invalid;
  bool registered_ = false;
  bool accepted_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool limited_ = false;  // over the rate: nothing more is read into the handler
  bool closeSent_ = false;
  bool closed_ = false;
};

}  // namespace

void StartWebSocket(beast::tcp_stream stream, beast::http::request<beast::http::empty_body> request,
                    Path path, ServerContext& context, Clock::time_point acceptedAt,
                    HostSlot slot) {
  // Accepted connections live on an io_context of the pool.
  auto& io =
      static_cast<asio::io_context&>(asio::query(stream.get_executor(), asio::execution::context));
  beast::error_code ec;
  const auto protocol = stream.socket().local_endpoint(ec).protocol();
  Socket socket(io.get_executor());
  if (!ec) {
    const auto native = stream.socket().release(ec);
    if (!ec) {
      socket.assign(protocol, native, ec);
      if (ec) ::close(native);
    }
  }
  if (ec) {
    Log(LogLevel::Warn, "session.unwrap_failed")("error", ec.message());
    return;
  }
  const uint64_t id = context.sessions.NextId();
  std::make_shared<WsSession>(std::move(socket), path, context, id, acceptedAt, std::move(slot))
      ->Run(std::move(request));
}

}  // namespace tarn::server

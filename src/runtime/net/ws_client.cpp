/*
 * Runs a WebSocket connection as a chain of asynchronous steps on one I/O thread: resolve,
 * connect, handshake, then a read loop and a write queue. Calls that touch the connection are
 * posted to that thread, so its state needs no lock; the event queue is shared under a mutex.
 * Pending handlers hold their Connection alive, and its generation marks its events, so that
 * Poll() can tell those of a replaced one. Failures end in Finish(), which reports Closed once.
 */
#include "runtime/net/ws_client.h"

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <mutex>
#include <thread>

#include "runtime/net/protocol/limits.h"

namespace tarn::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Endpoint {
  std::string host;
  std::string port;
  std::string target;
};

// "ws://host:port/prefix" + path; only plain ws is spoken.
bool ParseUrl(const std::string& url, const std::string& path, Endpoint& out) {
  const std::string scheme = "ws://";
  if (url.rfind(scheme, 0) != 0) return false;
  std::string rest = url.substr(scheme.size());
  const auto slash = rest.find('/');
  std::string prefix = slash == std::string::npos ? "" : rest.substr(slash);
  rest = rest.substr(0, slash);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  const auto colon = rest.rfind(':');
  // The port has no default: an address without one, or with an empty host or port, is refused.
  if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size()) return false;
  out.host = rest.substr(0, colon);
  out.port = rest.substr(colon + 1);
  out.target = prefix + path;
  return true;
}

constexpr auto kConnectTimeout = std::chrono::seconds(10);
// Silence from the server before it counts as dead; pinged at half of it.
constexpr auto kIdleTimeout = std::chrono::seconds(8);

}  // namespace

// Lives on the I/O thread except for the event queue, which the main thread drains.
class WsClient::Impl : public std::enable_shared_from_this<Impl> {
 public:
  explicit Impl(std::function<void()> waker)
      : waker_(std::move(waker)), work_(io_.get_executor()), dropTimer_(io_) {}

  // Apart from the constructor because shared_from_this() needs an owning shared_ptr first. The
  // thread then holds a reference of its own until run() returns, which takes a Stop().
  void Start() {
    thread_ = std::thread([self = shared_from_this()] { self->io_.run(); });
  }

  // Called on the owner's thread; everything posted afterwards is dropped.
  void Stop() {
    if (stopped_) return;
    stopped_ = true;
    // Posted directly, since Post() drops everything once stopped_ is set. With the work guard
    // released, run() returns when the handlers still pending are done, and the join waits for
    // that.
    asio::post(io_, [self = shared_from_this()] {
      self->Abandon();
      self->dropTimer_.cancel();
      self->work_.reset();
    });
    if (thread_.joinable()) thread_.join();
  }
  bool Stopped() const { return stopped_; }

  // The main thread's count of Connect calls: events of an older connection are dropped.
  uint64_t NextGeneration() { return ++generation_; }

  void Connect(const Endpoint& endpoint, uint64_t generation) {
    Post([self = shared_from_this(), endpoint, generation] {
      self->DoConnect(endpoint, generation);
    });
  }

  void Send(std::string text) {
    Post([self = shared_from_this(), text = std::move(text)]() mutable {
      const ConnectionPtr c = self->connection_;
      if (!c || !c->open) return;
      // The count includes the frame being written, which stays at the front until its write
      // completes.
      if (c->queue.size() >= kMaxWaitingSends)
        return self->Finish(c, "the server stopped taking frames (" +
                                   std::to_string(c->queue.size()) + " waiting to be sent)");
      c->queue.push_back(std::move(text));
      // Beast allows one write at a time. A size of 1 means none was under way; otherwise the
      // completion handler in DoWrite() goes on to this frame.
      if (c->queue.size() == 1) self->DoWrite(c);
    });
  }

  void Close(std::string reason) {
    Post([self = shared_from_this(), reason = std::move(reason)] { self->DoClose(reason); });
  }

  void DropAfter(std::chrono::milliseconds delay, std::string reason) {
    Post([self = shared_from_this(), delay, reason = std::move(reason)] {
      // Setting a new expiry cancels the wait before it, whose handler then gets an error and does
      // nothing, so a later DropAfter() replaces an earlier one.
      self->dropTimer_.expires_after(delay);
      self->dropTimer_.async_wait([self, reason](beast::error_code ec) {
        if (!ec) self->DoClose(reason);
      });
    });
  }

  void CancelDrop() {
    Post([self = shared_from_this()] { self->dropTimer_.cancel(); });
  }

  void Poll(std::vector<WsEvent>& out) {
    std::lock_guard lock(mutex_);
    // Connect() raises the count at once on the main thread, so what connection 1 still has queued
    // is discarded here as soon as connection 2 is asked for.
    for (auto& [generation, event] : events_)
      if (generation == generation_) out.push_back(std::move(event));
    events_.clear();
    queuedBytes_ = 0;
  }

  // Queues an event for the main thread; refuses a message that would pass the cap.
  bool Push(uint64_t generation, WsEvent event) {
    {
      std::lock_guard lock(mutex_);
      const std::size_t bytes = sizeof(Event) + event.text.size();
      // Only messages are held to the cap. Opened and Closed must get through, as Closed is what
      // reports the overflow.
      if (event.kind == WsEvent::Kind::Message && queuedBytes_ + bytes > kMaxWaitingEventBytes)
        return false;
      queuedBytes_ += bytes;
      events_.emplace_back(generation, std::move(event));
    }
    // Called after the lock is released, so that a waker may call Poll() without deadlock.
    if (waker_) waker_();
    return true;
  }

 private:
  struct Connection {
    explicit Connection(asio::io_context& io) : resolver(io), ws(io) {}
    tcp::resolver resolver;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    std::deque<std::string> queue;
    Endpoint endpoint;
    uint64_t generation = 0;
    // Stays true after the connection ends, which is how Finish() tells a lost connection from one
    // that never opened.
    bool open = false;
    bool closing = false;
    bool finished = false;
    std::string closeReason;
  };
  using ConnectionPtr = std::shared_ptr<Connection>;
  using Event = std::pair<uint64_t, WsEvent>;

  // A stopped client keeps nothing: a handler left in the stopped io_context would hold it.
  template <class Handler>
  void Post(Handler handler) {
    // stopped_ is a plain bool, so Post() is for the owner's thread; code on the I/O thread calls
    // the Do functions directly.
    if (!stopped_) asio::post(io_, std::move(handler));
  }

  // Drops the connection silently. Closing the socket fails its pending operations, and their
  // handlers find finished set when they reach Finish().
  void Abandon() {
    if (!connection_) return;
    connection_->finished = true;  // nothing more is reported for it
    connection_->resolver.cancel();
    beast::get_lowest_layer(connection_->ws).close();
    connection_.reset();
  }

  void DoConnect(const Endpoint& endpoint, uint64_t generation) {
    Abandon();
    // A drop timed for the old connection would otherwise close the new one, since DoClose() acts
    // on whichever is current.
    dropTimer_.cancel();
    auto c = std::make_shared<Connection>(io_);
    c->endpoint = endpoint;
    c->generation = generation;
    connection_ = c;
    beast::get_lowest_layer(c->ws).expires_after(kConnectTimeout);
    c->resolver.async_resolve(
        endpoint.host, endpoint.port,
        [self = shared_from_this(), c](beast::error_code ec, tcp::resolver::results_type results) {
          // A close may arrive when the resolver's success is already queued; without the check on
          // closing, the connect would go ahead regardless.
          if (ec || c->closing) return self->Finish(c, "resolve: " + ec.message());
          beast::get_lowest_layer(c->ws).async_connect(
              results, [self, c](beast::error_code connectError, const tcp::endpoint&) {
                self->OnConnect(c, connectError);
              });
        });
  }

  void OnConnect(const ConnectionPtr& c, beast::error_code ec) {
    if (ec || c->closing) return Finish(c, "connect: " + ec.message());
    beast::error_code ignored;
    beast::get_lowest_layer(c->ws).socket().set_option(tcp::no_delay(true), ignored);
    // From here the WebSocket stream keeps its own timeouts, and the TCP stream's deadline would
    // cut into them.
    beast::get_lowest_layer(c->ws).expires_never();
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = kConnectTimeout;
    timeout.idle_timeout = kIdleTimeout;
    timeout.keep_alive_pings = true;
    c->ws.set_option(timeout);
    c->ws.read_message_max(protocol::kMaxFrameBytes);
    c->ws.text(true);
    c->ws.async_handshake(c->endpoint.host + ":" + c->endpoint.port, c->endpoint.target,
                          [self = shared_from_this(), c](beast::error_code handshakeError) {
                            self->OnHandshake(c, handshakeError);
                          });
  }

  void OnHandshake(const ConnectionPtr& c, beast::error_code ec) {
    if (ec) return Finish(c, "handshake: " + ec.message());
    c->open = true;
    // Queued before the first read starts, so that Opened comes ahead of every Message.
    if (!c->finished) Push(c->generation, {WsEvent::Kind::Opened, {}, true});
    DoRead(c);
    if (!c->queue.empty()) DoWrite(c);
  }

  void DoRead(const ConnectionPtr& c) {
    c->ws.async_read(c->buffer, [self = shared_from_this(), c](beast::error_code ec, std::size_t) {
      if (ec == websocket::error::message_too_big)
        return self->Finish(c, "the server sent a frame over " +
                                   std::to_string(protocol::kMaxFrameBytes) + " bytes");
      // An orderly close ends here too: the pending read fails, and Finish() reports the reason
      // DoClose() kept.
      if (ec) return self->Finish(c, ec.message());
      if (!c->finished &&
          !self->Push(c->generation,
                      {WsEvent::Kind::Message, beast::buffers_to_string(c->buffer.data()), true}))
        return self->Finish(c, "the server sent more than " +
                                   std::to_string(kMaxWaitingEventBytes >> 20) +
                                   " MiB that the game has not taken yet");
      // Without this the next frame would be appended to the one just delivered.
      c->buffer.consume(c->buffer.size());
      self->DoRead(c);
    });
  }

  void DoWrite(const ConnectionPtr& c) {
    // The buffer only refers to the string, so it is popped after the write; adding to a deque's
    // end does not move its front.
    c->ws.async_write(asio::buffer(c->queue.front()),
                      [self = shared_from_this(), c](beast::error_code ec, std::size_t) {
                        if (ec) return self->Finish(c, ec.message());
                        c->queue.pop_front();
                        if (!c->queue.empty()) return self->DoWrite(c);
                        if (c->closing) self->SendCloseFrame(c);
                      });
  }

  void DoClose(const std::string& reason) {
    const ConnectionPtr c = connection_;
    // A second close keeps the first reason, and with no connection there is nothing to report.
    if (!c || c->closing) return;
    c->closing = true;
    c->closeReason = reason;
    // No close frame can be sent before the handshake is done. Cancelling makes the step under way
    // fail, and its handler reports Closed.
    if (!c->open) {
      c->resolver.cancel();
      beast::get_lowest_layer(c->ws).close();
      return;
    }
    // Otherwise DoWrite() sends the close frame after the last queued frame, so what was sent
    // before Close() still goes out.
    if (c->queue.empty()) SendCloseFrame(c);
  }

  // Beast applies the handshake timeout to closing as well, so a silent server holds this up for
  // 10 seconds at most.
  void SendCloseFrame(const ConnectionPtr& c) {
    c->ws.async_close(websocket::close_code::normal,
                      [c](beast::error_code) { beast::get_lowest_layer(c->ws).close(); });
  }

  void Finish(const ConnectionPtr& c, const std::string& error) {
    // A read and a write can fail together; the first to arrive gives the reason.
    if (c->finished) return;
    c->finished = true;
    // After a requested close the caller's reason replaces the error that the close itself
    // provoked.
    Push(c->generation, {WsEvent::Kind::Closed, c->closing ? c->closeReason : error, c->open});
    beast::get_lowest_layer(c->ws).close();
    if (connection_ == c) connection_.reset();
  }

  std::function<void()> waker_;
  // Declared ahead of the work guard and the timer, which are built on it and must be destroyed
  // before it.
  asio::io_context io_;
  // Keeps run() from returning while no connection has work pending.
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  asio::steady_timer dropTimer_;
  std::thread thread_;
  // Touched on the I/O thread only; null when no connection is open or being made.
  ConnectionPtr connection_;
  std::atomic<uint64_t> generation_{0};
  bool stopped_ = false;  // the owner's thread only
  // Guards events_ and queuedBytes_, which the two threads share.
  std::mutex mutex_;
  std::vector<Event> events_;
  std::size_t queuedBytes_ = 0;
};

WsClient::WsClient(std::function<void()> waker) : impl_(std::make_shared<Impl>(std::move(waker))) {
  impl_->Start();
}

WsClient::~WsClient() {
  impl_->Stop();
}

void WsClient::Stop() {
  impl_->Stop();
}

void WsClient::Connect(const std::string& url, const std::string& path) {
  if (impl_->Stopped()) return;
  // Counted before the address is checked, so that the Closed event for a bad one carries the
  // current generation and Poll() delivers it.
  const uint64_t generation = impl_->NextGeneration();
  Endpoint endpoint;
  if (!ParseUrl(url, path, endpoint)) {
    impl_->Push(generation, {WsEvent::Kind::Closed, "bad server address " + url, false});
    return;
  }
  impl_->Connect(endpoint, generation);
}

void WsClient::Send(std::string text) {
  impl_->Send(std::move(text));
}
void WsClient::Close(std::string reason) {
  impl_->Close(std::move(reason));
}
void WsClient::DropAfter(std::chrono::milliseconds delay, std::string reason) {
  impl_->DropAfter(delay, std::move(reason));
}
void WsClient::CancelDrop() {
  impl_->CancelDrop();
}
void WsClient::Poll(std::vector<WsEvent>& out) {
  impl_->Poll(out);
}

}  // namespace tarn::net

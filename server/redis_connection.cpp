/*
 * Bridges hiredis's event hooks to Asio. Connect opens a hiredis context and gives it a Watcher,
 * which waits until the socket is ready and then runs hiredis's read or write handler; from there
 * hiredis calls OnConnected, OnReply, OnPush and OnDisconnected. A set context_ means a link
 * exists, up_ that it is connected, and stopped_ blocks new attempts. Two timers do the rest:
 * retry_ opens a lost link again, and deadline_ looks for a late connect or reply. No lock guards
 * this state, so the calls belong on the context's thread.
 */
#include "redis_connection.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>

#include "log.h"

namespace tarn::server {
namespace {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kRetryDelay = std::chrono::milliseconds(250);

// Recurses into arrays, so a nested reply becomes a nested RedisReply. A type without a case here
// comes out as Nil.
RedisReply Copy(const redisReply* reply) {
  RedisReply out;
  switch (reply->type) {
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      out.kind = RedisReply::Kind::Text;
      // The length is passed because a Redis string may contain zero bytes.
      out.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_ERROR:
      out.kind = RedisReply::Kind::Error;
      out.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_INTEGER:
      out.kind = RedisReply::Kind::Integer;
      out.integer = reply->integer;
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Kind::Array;
      for (std::size_t i = 0; i < reply->elements; ++i)
        out.items.push_back(Copy(reply->element[i]));
      break;
    default:
      out.kind = RedisReply::Kind::Nil;
      break;
  }
  return out;
}

}  // namespace

// Watches hiredis's socket for the directions hiredis asks for. It outlives the hiredis context
// by as long as a wait is in flight; once hiredis cleans up it touches nothing.
struct RedisConnection::Watcher : std::enable_shared_from_this<Watcher> {
  Watcher(asio::io_context& io, int fd, redisAsyncContext* owner)
      : descriptor(io, fd), context(owner) {}

  // Starts a wait for a wanted direction that has none in flight. A wait fires once, so its
  // handler calls Arm again; the waiting flags keep repeated AddRead or AddWrite calls from
  // stacking up waits. The handlers share ownership of the Watcher, so it is still there when a
  // wait completes after Detach.
  void Arm() {
    if (!context) return;
    if (wantRead && !waitingRead) {
      waitingRead = true;
      descriptor.async_wait(asio::posix::descriptor_base::wait_read,
                            [self = shared_from_this()](boost::system::error_code ec) {
                              self->waitingRead = false;
                              if (ec || !self->context) return;
                              // DelRead clears the flag without cancelling the wait, so it is
                              // tested again here. The hiredis call may free the context, which
                              // runs Detach; Arm then sees a null context and returns.
                              if (self->wantRead) redisAsyncHandleRead(self->context);
                              self->Arm();
                            });
    }
    if (wantWrite && !waitingWrite) {
      waitingWrite = true;
      descriptor.async_wait(asio::posix::descriptor_base::wait_write,
                            [self = shared_from_this()](boost::system::error_code ec) {
                              self->waitingWrite = false;
                              if (ec || !self->context) return;
                              if (self->wantWrite) redisAsyncHandleWrite(self->context);
                              self->Arm();
                            });
    }
  }

  // hiredis closes the socket itself: stop watching it without closing it.
  void Detach() {
    context = nullptr;
    descriptor.release();
  }

  static void AddRead(void* data) {
    auto* w = static_cast<Watcher*>(data);
    w->wantRead = true;
    w->Arm();
  }
  static void DelRead(void* data) { static_cast<Watcher*>(data)->wantRead = false; }
  static void AddWrite(void* data) {
    auto* w = static_cast<Watcher*>(data);
    w->wantWrite = true;
    w->Arm();
  }
  static void DelWrite(void* data) { static_cast<Watcher*>(data)->wantWrite = false; }
  static void Cleanup(void* data) { static_cast<Watcher*>(data)->Detach(); }

  asio::posix::stream_descriptor descriptor;
  redisAsyncContext* context;
  bool wantRead = false;
  bool wantWrite = false;
  bool waitingRead = false;
  bool waitingWrite = false;
};

// Carries a command's callback through hiredis's void pointer.
struct RedisConnection::Pending {
  Callback done;
};

RedisConnection::RedisConnection(asio::io_context& io, std::string host, int port,
                                 std::chrono::milliseconds timeout,
                                 std::function<void(bool)> onLink)
    : io_(io),
      host_(std::move(host)),
      port_(port),
      timeout_(timeout),
      onLink_(std::move(onLink)),
      retry_(io),
      deadline_(io) {}

RedisConnection::~RedisConnection() {
  Stop();
}

// The timer handlers reach this object through weak_from_this, so a shared_ptr must already hold
// it; otherwise neither retries nor deadline checks would run.
void RedisConnection::Start() {
  stopped_ = false;
  Connect();
  CheckDeadline();
}

void RedisConnection::Stop() {
  // Set before the context is freed: the disconnect callback leads to LinkLost, which would
  // otherwise report the loss and schedule a retry.
  stopped_ = true;
  retry_.cancel();
  deadline_.cancel();
  if (context_) {
    redisAsyncContext* context = context_;
    redisAsyncFree(context);  // answers what waits; OnDisconnected clears context_
    context_ = nullptr;
  }
  up_ = false;
}

void RedisConnection::Connect() {
  if (stopped_ || context_) return;
  redisAsyncContext* context = redisAsyncConnect(host_.c_str(), port_);
  if (!context || context->err) {
    Log(LogLevel::Debug, "redis.connect_failed")("error", context ? context->errstr : "no memory");
    if (context) redisAsyncFree(context);
    return RetryLater();
  }
  context_ = context;
  context->data = this;
  watcher_ = std::make_shared<Watcher>(io_, context->c.fd, context);
  // The hooks must be in place before the connect callback is set below, because setting it
  // already asks for a write event through addWrite.
  context->ev.data = watcher_.get();
  context->ev.addRead = Watcher::AddRead;
  context->ev.delRead = Watcher::DelRead;
  context->ev.addWrite = Watcher::AddWrite;
  context->ev.delWrite = Watcher::DelWrite;
  context->ev.cleanup = Watcher::Cleanup;
  connectStarted_ = SteadyClock::now();
  redisAsyncSetDisconnectCallback(context, OnDisconnected);
  redisAsyncSetConnectCallback(context, OnConnected);  // waits for the socket to be writable
}

void RedisConnection::OnConnected(const redisAsyncContext* context, int status) {
  auto* self = static_cast<RedisConnection*>(context->data);
  if (status != REDIS_OK) {
    // hiredis frees the context when this returns.
    Log(LogLevel::Debug, "redis.connect_failed")("error", context->errstr);
    // Cleared before the retry, since Connect does nothing while context_ is set.
    self->context_ = nullptr;
    return self->RetryLater();
  }
  self->up_ = true;
  Log(LogLevel::Info, "redis.up")("host", self->host_)("port", self->port_);
  // Posted, so onLink_ runs after hiredis has returned. If the link has dropped again by then, up_
  // is false and the news is skipped.
  asio::post(self->io_, [weak = self->weak_from_this()] {
    if (auto me = weak.lock(); me && me->up_ && me->onLink_) me->onLink_(true);
  });
}

void RedisConnection::OnDisconnected(const redisAsyncContext* context, int) {
  auto* self = static_cast<RedisConnection*>(context->data);
  self->context_ = nullptr;
  self->LinkLost();
}

void RedisConnection::LinkLost() {
  const bool wasUp = up_;
  up_ = false;
  sentAt_.clear();
  if (wasUp && !stopped_) {
    Log(LogLevel::Warn, "redis.down")("host", host_)("port", port_);
    asio::post(io_, [weak = weak_from_this()] {
      if (auto me = weak.lock(); me && me->onLink_) me->onLink_(false);
    });
  }
  RetryLater();
}

void RedisConnection::RetryLater() {
  if (stopped_) return;
  // Setting the expiry cancels an earlier wait, so one retry at most is pending.
  retry_.expires_after(kRetryDelay);
  retry_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
    if (auto me = weak.lock(); me && !ec) me->Connect();
  });
}

// A connect that hangs, or a reply that does not come, ends the link: everything waiting is
// answered with an error and the link starts again.
void RedisConnection::CheckDeadline() {
  if (stopped_) return;
  const auto now = SteadyClock::now();
  if (context_) {
    const bool connectLate = !up_ && now - connectStarted_ > timeout_;
    // The front is the oldest command, so if it is within the timeout the later ones are too.
    const bool replyLate = up_ && !sentAt_.empty() && now - sentAt_.front() > timeout_;
    if (connectLate || replyLate) {
      Log(LogLevel::Warn, "redis.timeout")("during", connectLate ? "connect" : "reply");
      redisAsyncContext* context = context_;
      // On a connected link this answers the waiting commands through OnReply with a null reply,
      // then calls OnDisconnected, which clears context_ and schedules the retry.
      redisAsyncFree(context);
      if (context_ == context) {  // never connected: no disconnect callback came
        context_ = nullptr;
        RetryLater();
      }
    }
  }
  // The check runs at a quarter of the timeout, capped at kRetryDelay: a timeout of 800 ms is
  // checked about every 200 ms, one of 2000 ms every 250 ms. A late reply is thus noticed up to
  // about one period after its limit.
  deadline_.expires_after(std::min<std::chrono::milliseconds>(timeout_ / 4, kRetryDelay));
  deadline_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
    if (auto me = weak.lock(); me && !ec) me->CheckDeadline();
  });
}

bool RedisConnection::Send(const std::vector<std::string>& args,
                           void (*callback)(redisAsyncContext*, void*, void*), void* privdata) {
  // While a connect is still under way up_ is false, so commands are refused rather than queued in
  // hiredis.
  if (!up_ || !context_) return false;
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const std::string& arg : args) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  // hiredis formats the command into its own buffer before returning, so the pointers into args
  // need to live no longer than this call.
  return redisAsyncCommandArgv(context_, callback, privdata, int(args.size()), argv.data(),
                               lengths.data()) == REDIS_OK;
}

void RedisConnection::Command(const std::vector<std::string>& args, Callback done) {
  auto pending = std::make_unique<Pending>(Pending{std::move(done)});
  if (!Send(args, OnReply, pending.get())) {
    asio::post(io_, [done = std::move(pending->done)] { done(RedisReply::LinkDown()); });
    return;
  }
  pending.release();  // OnReply owns it now
  sentAt_.push_back(SteadyClock::now());
}

// Runs for a real reply and, with a null one, when the context is freed. The reply is hiredis's to
// free after this returns, so it is copied before the callback is posted.
void RedisConnection::OnReply(redisAsyncContext* context, void* reply, void* privdata) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(privdata));
  auto* self = static_cast<RedisConnection*>(context->data);
  if (!self->sentAt_.empty()) self->sentAt_.pop_front();
  RedisReply copy = reply ? Copy(static_cast<redisReply*>(reply)) : RedisReply::LinkDown();
  asio::post(self->io_, [done = std::move(pending->done), copy = std::move(copy)] { done(copy); });
}

void RedisConnection::OnPush(redisAsyncContext* context, void* reply, void*) {
  auto* self = static_cast<RedisConnection*>(context->data);
  const auto* message = static_cast<redisReply*>(reply);
  // Null comes when the context is freed. Confirmations of SUBSCRIBE and UNSUBSCRIBE have three
  // elements too, so the first element is what tells a message apart.
  if (!message || message->type != REDIS_REPLY_ARRAY || message->elements != 3) return;
  const redisReply* kind = message->element[0];
  if (kind->type != REDIS_REPLY_STRING || std::string(kind->str, kind->len) != "message") return;
  const redisReply* channel = message->element[1];
  const redisReply* payload = message->element[2];
  if (self->onMessage_ && channel->type == REDIS_REPLY_STRING &&
      payload->type == REDIS_REPLY_STRING)
    self->onMessage_(std::string(channel->str, channel->len),
                     std::string(payload->str, payload->len));
}

void RedisConnection::Subscribe(const std::vector<std::string>& channels) {
  if (channels.empty()) return;
  std::vector<std::string> args = {"SUBSCRIBE"};
  args.insert(args.end(), channels.begin(), channels.end());
  // Nothing is added to sentAt_, so a subscriber link on which no message arrives is not taken for
  // a late reply.
  Send(args, OnPush, nullptr);
}

void RedisConnection::Unsubscribe(const std::vector<std::string>& channels) {
  // UNSUBSCRIBE without arguments would leave all channels.
  if (channels.empty()) return;
  std::vector<std::string> args = {"UNSUBSCRIBE"};
  args.insert(args.end(), channels.begin(), channels.end());
  Send(args, OnPush, nullptr);
}

}  // namespace tarn::server

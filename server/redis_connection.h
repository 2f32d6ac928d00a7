// One connection to Redis, driven by hiredis's asynchronous API from an Asio io_context: hiredis
// starts no threads, so its reads and writes run on this context's thread when the socket is
// ready. It reconnects by itself. Every command is answered exactly once, on that thread: with
// Redis's reply, or with an error when the link is down or the reply does not come in time.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct redisAsyncContext;
struct redisReply;

namespace tarn::server {

// A reply copied out of hiredis, so it outlives hiredis's buffers.
struct RedisReply {
  enum class Kind { Error, Nil, Integer, Text, Array };
  Kind kind = Kind::Error;
  int64_t integer = 0;
  std::string text;  // a string or status reply, or the error's message
  std::vector<RedisReply> items;

  bool Failed() const { return kind == Kind::Error; }
  static RedisReply LinkDown() { return RedisReply{Kind::Error, 0, "redis link down", {}}; }
};

class RedisConnection : public std::enable_shared_from_this<RedisConnection> {
 public:
  using Callback = std::function<void(const RedisReply&)>;

  // onLink is told each time the link comes up (true) or goes down (false). timeout bounds both
  // a connect and the wait for any reply.
  RedisConnection(boost::asio::io_context& io, std::string host, int port,
                  std::chrono::milliseconds timeout, std::function<void(bool)> onLink);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Connects, and keeps reconnecting until Stop(); on the context's thread.
  void Start();
  // Ends the link for good; commands still waiting are answered with an error.
  void Stop();
  bool Up() const { return up_; }

  // On the context's thread. Answered on it, never from inside this call.
  void Command(const std::vector<std::string>& args, Callback done);
  // Pub/sub: the connection enters subscriber mode; every message of these channels goes to
  // the handler (channel, payload). Subscriptions are not kept over a reconnect: the owner
  // subscribes again when told the link is up.
  void SetMessageHandler(std::function<void(const std::string&, const std::string&)> handler) {
    onMessage_ = std::move(handler);
  }
  void Subscribe(const std::vector<std::string>& channels);
  void Unsubscribe(const std::vector<std::string>& channels);

 private:
  struct Watcher;
  struct Pending;
  static void OnConnected(const redisAsyncContext* context, int status);
  static void OnDisconnected(const redisAsyncContext* context, int status);
  static void OnReply(redisAsyncContext* context, void* reply, void* privdata);
  static void OnPush(redisAsyncContext* context, void* reply, void* privdata);

  void Connect();
  void LinkLost();
  void RetryLater();
  void CheckDeadline();
  bool Send(const std::vector<std::string>& args,
            void (*callback)(redisAsyncContext*, void*, void*), void* privdata);

  boost::asio::io_context& io_;
  const std::string host_;
  const int port_;
  const std::chrono::milliseconds timeout_;
  std::function<void(bool)> onLink_;
  std::function<void(const std::string&, const std::string&)> onMessage_;
  redisAsyncContext* context_ = nullptr;
  std::shared_ptr<Watcher> watcher_;
  boost::asio::steady_timer retry_;
  boost::asio::steady_timer deadline_;
  // When each command still waiting was sent, oldest first: Redis answers in order.
  std::deque<std::chrono::steady_clock::time_point> sentAt_;
  std::chrono::steady_clock::time_point connectStarted_{};
  bool up_ = false;
  bool stopped_ = false;
};

}  // namespace tarn::server

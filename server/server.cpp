#include "server.h"

#include <sys/resource.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "context.h"
#include "http_session.h"
#include "log.h"

namespace tarn::server {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// One single-threaded io_context per I/O thread. A connection lives on one of them for its whole
// life, so its handlers never hop between threads; only a frame for a player served by another
// thread crosses over (one wake-up), and nothing waits on a shared scheduler lock.
class IoPool {
 public:
  explicit IoPool(int threads) {
    for (int i = 0; i < threads; ++i) {
      contexts_.push_back(std::make_unique<asio::io_context>(1));
      guards_.emplace_back(contexts_.back()->get_executor());
    }
  }
  asio::io_context& Main() { return *contexts_.front(); }
  asio::io_context& Next() { return *contexts_[next_++ % contexts_.size()]; }
  void Run() {
    std::vector<std::thread> threads;
    for (size_t i = 1; i < contexts_.size(); ++i)
      threads.emplace_back([this, i] { contexts_[i]->run(); });
    contexts_.front()->run();
    for (auto& thread : threads) thread.join();
  }
  void Stop() {
    guards_.clear();
    for (auto& context : contexts_) context->stop();
  }

 private:
  std::vector<std::unique_ptr<asio::io_context>> contexts_;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards_;
  size_t next_ = 0;  // used on the acceptor's thread only
};

// Accepts connections, sets TCP_NODELAY on each, and hands it to the HTTP stage.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(IoPool& pool, ServerContext& context)
      : pool_(pool), context_(context), acceptor_(pool.Main()), retry_(pool.Main()) {}

  std::string Open(const std::string& address, uint16_t port) {
    boost::system::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) return "bad bind address " + address;
    const tcp::endpoint endpoint(ip, port);
    if (acceptor_.open(endpoint.protocol(), ec); ec) return "open: " + ec.message();
    if (acceptor_.set_option(asio::socket_base::reuse_address(true), ec); ec)
      return "reuse_address: " + ec.message();
    if (acceptor_.bind(endpoint, ec); ec) return "bind " + address + ": " + ec.message();
    if (acceptor_.listen(asio::socket_base::max_listen_connections, ec); ec)
      return "listen: " + ec.message();
    return {};
  }

  uint16_t Port() const { return acceptor_.local_endpoint().port(); }

  void Run() { DoAccept(); }

  void Stop() {
    asio::post(acceptor_.get_executor(), [self = shared_from_this()] {
      boost::system::error_code ignored;
      self->acceptor_.close(ignored);
      self->retry_.cancel();
    });
  }

 private:
  void DoAccept() {
    acceptor_.async_accept(pool_.Next(), [self = shared_from_this()](boost::system::error_code ec,
                                                                     tcp::socket socket) {
      self->OnAccept(ec, std::move(socket));
    });
  }

  void OnAccept(boost::system::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
      // Out of descriptors and the like: wait a little instead of spinning.
      Log(LogLevel::Warn, "accept.error")("error", ec.message());
      retry_.expires_after(std::chrono::milliseconds(100));
      retry_.async_wait([self = shared_from_this()](boost::system::error_code waitError) {
        if (!waitError) self->DoAccept();
      });
      return;
    }
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    ServeHttp(std::move(socket), context_, Clock::now());
    DoAccept();
  }

  IoPool& pool_;
  ServerContext& context_;
  tcp::acceptor acceptor_;
  asio::steady_timer retry_;
};

// Every connection is a descriptor: ask for plenty (allowed to root), else take the hard limit.
void RaiseDescriptorLimit() {
  rlimit wanted{262144, 262144};
  if (setrlimit(RLIMIT_NOFILE, &wanted) == 0) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Tells every client, then waits for the connections to close (or the grace time to pass).
void WaitForSessions(asio::steady_timer& timer, ServerContext& context, IoPool& pool,
                     Clock::time_point deadline) {
  if (context.sessions.Count() == 0 || Clock::now() >= deadline) {
    Log(LogLevel::Info, "shutdown.done")("left_open", uint64_t(context.sessions.Count()));
    pool.Stop();
    return;
  }
  timer.expires_after(std::chrono::milliseconds(20));
  timer.async_wait([&timer, &context, &pool, deadline](boost::system::error_code ec) {
    if (!ec) WaitForSessions(timer, context, pool, deadline);
  });
}

}  // namespace

int RunServer(const Config& config) {
  SetLogLevel(config.logLevel);
  RaiseDescriptorLimit();
  std::error_code fsError;
  std::filesystem::create_directories(config.dataDir, fsError);

  ServerContext context(config);
  if (!context.claims.Ok()) {
    Log(LogLevel::Error, "start.failed")("what", "claims store")("error",
                                                                 context.claims.OpenError());
    return 1;
  }
  const int threads = config.threads > 0
                          ? config.threads
                          : std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
  IoPool pool(threads);
  auto listener = std::make_shared<Listener>(pool, context);
  if (auto error = listener->Open(config.bind, config.port); !error.empty()) {
    Log(LogLevel::Error, "start.failed")("what", "listen")("error", error);
    return 1;
  }
  const uint16_t port = listener->Port();
  if (!config.portFile.empty()) {
    const std::string temporary = config.portFile + ".tmp";
    std::ofstream(temporary) << port << "\n";
    std::filesystem::rename(temporary, config.portFile, fsError);
  }
  listener->Run();
  Log(LogLevel::Info, "listening")("bind", config.bind)("port", int(port))("threads", threads);

  asio::signal_set signals(pool.Main(), SIGINT, SIGTERM);
  asio::steady_timer drain(pool.Main());
  signals.async_wait([&](boost::system::error_code ec, int signal) {
    if (ec) return;
    Log(LogLevel::Info, "shutdown.start")("signal", signal)("connections",
                                                            uint64_t(context.sessions.Count()));
    context.stopping = true;
    listener->Stop();
    context.sessions.CloseAll(net::protocol::ErrorCode::Shutdown);
    WaitForSessions(drain, context, pool,
                    Clock::now() + std::chrono::milliseconds(config.shutdownGraceMs));
  });

  pool.Run();

  // Whatever did not close in time: break the links between rooms and connections.
  context.rooms.Clear();
  context.presence.Clear();
  Log(LogLevel::Info, "stopped");
  return 0;
}

}  // namespace tarn::server

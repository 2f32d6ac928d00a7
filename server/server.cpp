#include "server.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "cluster.h"
#include "context.h"
#include "http_session.h"
#include "log.h"
#include "metrics.h"
#include "static_files.h"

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
      : pool_(pool),
        context_(context),
        acceptor_(pool.Main()),
        retry_(pool.Main()),
        spare_(::open("/dev/null", O_RDONLY | O_CLOEXEC)) {}

  ~Listener() {
    if (spare_ >= 0) ::close(spare_);
  }

  std::string Open(const std::string& address, uint16_t port) {
    boost::system::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) return "bad bind address " + address + ": " + ec.message();
    const tcp::endpoint endpoint(ip, port);
    const std::string where = address + ":" + std::to_string(port);
    if (acceptor_.open(endpoint.protocol(), ec); ec) return "open " + where + ": " + ec.message();
    if (acceptor_.set_option(asio::socket_base::reuse_address(true), ec); ec)
      return "reuse_address " + where + ": " + ec.message();
    if (acceptor_.bind(endpoint, ec); ec) return "bind " + where + ": " + ec.message();
    if (acceptor_.listen(asio::socket_base::max_listen_connections, ec); ec)
      return "listen " + where + ": " + ec.message();
    acceptor_.non_blocking(true, ec);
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
    if (ec == asio::error::no_descriptors || ec.value() == ENFILE) return ShedBacklog(ec);
    if (ec) {
      Report(ec, 0);
      return RetrySoon();
    }
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    ServeHttp(std::move(socket), context_, Clock::now());
    DoAccept();
  }

  // Out of descriptors: the connections waiting in the backlog are accepted on the descriptor
  // kept spare for this and closed at once, so that their clients learn it now rather than
  // wait in a queue nobody serves, and the listener is not woken again and again for them.
  void ShedBacklog(boost::system::error_code ec) {
    if (spare_ >= 0) ::close(spare_);
    std::size_t shed = 0;
    int fd;
    while ((fd = ::accept4(acceptor_.native_handle(), nullptr, nullptr,
                           SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
      ::close(fd);
      ++shed;
    }
    const bool empty = errno == EAGAIN || errno == EWOULDBLOCK;
    spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    for (std::size_t i = 0; i < shed; ++i) ServerMetrics().Dropped(Drop::NoDescriptors);
    Report(ec, shed);
    // At the limit even an empty backlog answers an accept with "too many open files": the
    // next accept waits until someone connects. With the spare gone (taken by another thread
    // meanwhile) it waits a little.
    if (!empty || spare_ < 0) return RetrySoon();
    acceptor_.async_wait(tcp::acceptor::wait_read,
                         [self = shared_from_this()](boost::system::error_code waitError) {
                           if (!waitError) self->DoAccept();
                         });
  }

  // One line a second at most, however often it happens.
  void Report(boost::system::error_code ec, std::size_t closed) {
    unreported_ += closed;
    const auto now = Clock::now();
    if (reportedAt_ != Clock::time_point{} && now - reportedAt_ < std::chrono::seconds(1)) return;
    reportedAt_ = now;
    Log(LogLevel::Warn, "accept.error")("error", ec.message())("closed", uint64_t(unreported_));
    unreported_ = 0;
  }

  void RetrySoon() {
    retry_.expires_after(std::chrono::milliseconds(100));
    retry_.async_wait([self = shared_from_this()](boost::system::error_code waitError) {
      if (!waitError) self->DoAccept();
    });
  }

  IoPool& pool_;
  ServerContext& context_;
  tcp::acceptor acceptor_;
  asio::steady_timer retry_;
  int spare_;  // a descriptor given up to accept what must be refused
  Clock::time_point reportedAt_{};
  std::size_t unreported_ = 0;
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

struct Server::Impl {
  explicit Impl(const Config& c)
      : config(c),
        context(config),
        threads(config.threads > 0 ? config.threads
                                   : std::clamp(int(std::thread::hardware_concurrency()), 1, 4)),
        pool(threads),
        listener(std::make_shared<Listener>(pool, context)),
        drain(pool.Main()) {
    if (config.redisHost.empty()) return;
    cluster = std::make_unique<Cluster>(pool.Main(), config, context.rooms, context.presence);
    context.cluster = cluster.get();
  }

  Config config;
  ServerContext context;
  int threads;
  IoPool pool;
  std::unique_ptr<Cluster> cluster;  // on a node of a cluster
  std::shared_ptr<Listener> listener;
  asio::steady_timer drain;
  bool stopping = false;  // used on the main I/O thread only
};

Server::Server(const Config& config) {
  SetLogLevel(config.logLevel);
  std::error_code fsError;
  std::filesystem::create_directories(config.dataDir, fsError);
  if (fsError) dataDirError_ = "data-dir " + config.dataDir + ": " + fsError.message();
  impl_ = std::make_unique<Impl>(config);
  if (!config.webDir.empty())
    impl_->context.web = std::make_shared<const StaticFiles>(config.webDir);
}

Server::~Server() = default;

std::string Server::Open() {
  const auto failed = [](const char* what, const std::string& error) {
    Log(LogLevel::Error, "start.failed")("what", what)("error", error);
    return error;
  };
  if (!dataDirError_.empty()) return failed("data folder", dataDirError_);
  if (!impl_->context.claims.Ok())
    return failed("claims store", "claims store " + impl_->context.claims.OpenError());
  if (auto error = impl_->listener->Open(impl_->config.bind, impl_->config.port); !error.empty())
    return failed("listen", error);
  return {};
}

uint16_t Server::Port() const {
  return impl_->listener->Port();
}

void Server::Run() {
  if (impl_->cluster) impl_->cluster->Start();
  impl_->listener->Run();
  Log(LogLevel::Info, "listening")("bind", impl_->config.bind)("port", int(Port()))("threads",
                                                                                    impl_->threads);
  impl_->pool.Run();
  // Claims still being checked would post their answers to contexts that are about to go.
  impl_->context.claimWorker.Stop();
  if (impl_->cluster) impl_->cluster->Stop();
  // Whatever did not close in time: break the links between rooms and connections.
  impl_->context.rooms.Clear();
  impl_->context.presence.Clear();
  Log(LogLevel::Info, "stopped");
}

void Server::Stop() {
  Impl& impl = *impl_;
  asio::post(impl.pool.Main(), [&impl] {
    if (impl.stopping) return;
    impl.stopping = true;
    Log(LogLevel::Info, "shutdown.start")("connections", uint64_t(impl.context.sessions.Count()));
    impl.context.stopping = true;
    if (impl.cluster) impl.cluster->Leave();
    impl.listener->Stop();
    impl.context.sessions.CloseAll(net::protocol::ErrorCode::Shutdown);
    WaitForSessions(impl.drain, impl.context, impl.pool,
                    Clock::now() + std::chrono::milliseconds(impl.config.shutdownGraceMs));
  });
}

int RunServer(const Config& config) {
  RaiseDescriptorLimit();
  Server server(config);
  if (const std::string error = server.Open(); !error.empty()) return 1;
  if (!config.portFile.empty()) {
    const std::string temporary = config.portFile + ".tmp";
    std::ofstream out(temporary);
    out << server.Port() << "\n";
    out.close();
    std::error_code fsError;
    if (out) std::filesystem::rename(temporary, config.portFile, fsError);
    if (!out || fsError) {
      const std::string cause = out ? fsError.message() : std::strerror(errno);
      Log(LogLevel::Error, "start.failed")("what", "port file")(
          "error", "port-file " + config.portFile + ": " + cause);
      return 1;
    }
  }
  // The signal set lives on its own context: the server's are stopped when it has drained.
  asio::io_context signalContext;
  asio::signal_set signals(signalContext, SIGINT, SIGTERM);
  signals.async_wait([&](boost::system::error_code ec, int signal) {
    if (ec) return;
    Log(LogLevel::Info, "shutdown.signal")("signal", signal);
    server.Stop();
  });
  std::thread waiter([&] { signalContext.run(); });
  server.Run();
  signalContext.stop();
  waiter.join();
  return 0;
}

}  // namespace tarn::server

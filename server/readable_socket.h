// A session's socket, with a wait for readability that leaves the socket's registration with
// the reactor as it is. Asio registers every socket once, edge-triggered, for reading; its own
// wait for readability modifies the registration each time (one epoll_ctl a wait) so that a
// socket already readable is reported again. A session never needs that: it waits only after a
// read came back short or found nothing, and a socket is served by the one thread that runs its
// reactor, so whatever arrives after that read raises a new edge which that thread sees. This
// takes one system call off every relayed message.
#pragma once

#include <boost/asio/basic_stream_socket.hpp>
#include <boost/asio/detail/reactor.hpp>
#include <boost/asio/detail/reactor_op.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/version.hpp>
#include <utility>

#if !defined(BOOST_ASIO_HAS_EPOLL) || defined(BOOST_ASIO_HAS_IO_URING_AS_DEFAULT)
#error "the session's wait for readability is written for asio's epoll reactor"
#endif
// The reactor's operations are asio's own interface: look again when Boost moves on.
static_assert(BOOST_VERSION / 100 == 1081, "check ReadableSocket against this Boost's reactor");

namespace tarn::server {

class ReadableSocket
    : public boost::asio::basic_stream_socket<boost::asio::ip::tcp,
                                              boost::asio::io_context::executor_type> {
 public:
  using basic_stream_socket::basic_stream_socket;

  // Calls handler(error_code) once the socket has something to read (or has failed, or is
  // closed: operation_aborted). Call it only after a read that emptied the socket, on the
  // socket's own thread.
  template <class Handler>
  void AsyncWaitReadable(Handler handler) {
    namespace detail = boost::asio::detail;
    auto* op = new WaitOp<Handler>(std::move(handler));
    auto& impl = impl_.get_implementation();
    // The reactor first tries a new operation at once, as it would a read; the flag makes the
    // operation say "not yet", so that it is queued without touching the registration.
    starting_ = true;
    Reactor().start_op(detail::reactor::read_op, impl.socket_, impl.reactor_data_, op, false, true);
    starting_ = false;
  }

 private:
  template <class Handler>
  class WaitOp final : public boost::asio::detail::reactor_op {
   public:
    explicit WaitOp(Handler handler)
        : reactor_op(boost::system::error_code(), &Perform, &Complete),
          handler_(std::move(handler)) {}

   private:
    static status Perform(reactor_op*) { return starting_ ? not_done : done; }

    // owner is null when the io_context is destroyed with the operation still queued.
    static void Complete(void* owner, boost::asio::detail::operation* base,
                         const boost::system::error_code&, std::size_t) {
      auto* op = static_cast<WaitOp*>(base);
      Handler handler = std::move(op->handler_);
      const boost::system::error_code ec = op->ec_;
      delete op;
      if (owner) handler(ec);
    }

    Handler handler_;
  };

  boost::asio::detail::reactor& Reactor() {
    auto& context = get_executor().context();
    if (reactorOf_ != &context) {
      reactorOf_ = &context;
      reactor_ = &boost::asio::use_service<boost::asio::detail::reactor>(context);
    }
    return *reactor_;
  }

  static thread_local bool starting_;
  // The reactor of the thread's io_context (a thread runs one).
  static thread_local boost::asio::io_context* reactorOf_;
  static thread_local boost::asio::detail::reactor* reactor_;
};

inline thread_local bool ReadableSocket::starting_ = false;
inline thread_local boost::asio::io_context* ReadableSocket::reactorOf_ = nullptr;
inline thread_local boost::asio::detail::reactor* ReadableSocket::reactor_ = nullptr;

}  // namespace tarn::server

// The socket under a session's WebSocket stream: it passes every byte through and shows the
// client's bytes to a FrameMeter on the way in, so that each frame can be charged to the rate.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <functional>

#include "frame_meter.h"

namespace tarn::server {

class MeteredSocket {
 public:
  // The plain socket of one io_context: no type-erased executor on the hot path.
  using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp,
                                                  boost::asio::io_context::executor_type>;
  using executor_type = Socket::executor_type;
  // Called after each read with the number of frames that began in it.
  using Listener = std::function<void(std::size_t framesBegun)>;

  explicit MeteredSocket(Socket socket) : socket_(std::move(socket)) {}

  void SetListener(Listener listener) { listener_ = std::move(listener); }
  const FrameMeter& Meter() const { return meter_; }

  executor_type get_executor() noexcept { return socket_.get_executor(); }
  Socket& next_layer() noexcept { return socket_; }
  const Socket& next_layer() const noexcept { return socket_; }

  template <class Buffers, class Handler>
  void async_read_some(const Buffers& buffers, Handler&& handler) {
    socket_.async_read_some(buffers, [this, buffers, handler = std::forward<Handler>(handler)](
                                         boost::system::error_code ec, std::size_t n) mutable {
      Count(buffers, n);
      std::move(handler)(ec, n);
    });
  }

  template <class Buffers, class Handler>
  void async_write_some(const Buffers& buffers, Handler&& handler) {
    socket_.async_write_some(buffers, std::forward<Handler>(handler));
  }

 private:
  template <class Buffers>
  void Count(const Buffers& buffers, std::size_t bytes) {
    const auto now = FrameMeter::Clock::now();
    std::size_t begun = 0;
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         bytes > 0 && it != boost::asio::buffer_sequence_end(buffers); ++it) {
      const boost::asio::const_buffer buffer = *it;
      const std::size_t part = std::min(bytes, buffer.size());
      begun += meter_.Feed(static_cast<const unsigned char*>(buffer.data()), part, now);
      bytes -= part;
    }
    if (listener_) listener_(begun);
  }

  Socket socket_;
  FrameMeter meter_;
  Listener listener_;
};

// The WebSocket stream closes the connection through the socket beneath.
inline void teardown(boost::beast::role_type role, MeteredSocket& socket,
                     boost::system::error_code& ec) {
  boost::beast::websocket::teardown(role, socket.next_layer(), ec);
}

template <class TeardownHandler>
void async_teardown(boost::beast::role_type role, MeteredSocket& socket,
                    TeardownHandler&& handler) {
  boost::beast::websocket::async_teardown(role, socket.next_layer(),
                                          std::forward<TeardownHandler>(handler));
}

}  // namespace tarn::server

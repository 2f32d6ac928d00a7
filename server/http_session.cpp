/*
 * Reads one HTTP request from a fresh TCP connection and either answers it and ends the
 * connection, or hands the socket on to a WebSocket session or the static file code. ServeHttp
 * first takes a place for the client's address, then starts an HttpSession that carries this place
 * along. Run starts the read, OnRead picks the outcome, and Reply sends the short answers.
 */
#include "http_session.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <optional>

#include "log.h"
#include "metrics.h"
#include "static_files.h"
#include "ws_handshake.h"
#include "ws_session.h"

namespace tarn::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

// Nothing else owns a session: the pending handlers hold it by shared_ptr, and it is destroyed,
// closing a socket it still has, when the last of them is gone.
class HttpSession final : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket socket, ServerContext& context,
              Clock::time_point acceptedAt, HostSlot slot)
      : stream_(std::move(socket)),
        context_(context),
        acceptedAt_(acceptedAt),
        slot_(std::move(slot)) {}

  void Run() {
    parser_.emplace();
    parser_->header_limit(8 * 1024);
    // A request that announces a body fails to parse and ends in the error branch of OnRead,
    // without a reply.
    parser_->body_limit(0);
    const int timeoutMs =
        std::min(context_.config.httpTimeoutMs, context_.config.handshakeTimeoutMs);
    // Whether this is an upgrade isn't known yet, so the shorter limit applies. It runs from the
    // accept: with limits of 10000 and 5000 ms the request must be in 5 s after it. The deadline
    // isn't renewed for Reply, so it covers that write as well.
    stream_.expires_at(acceptedAt_ + std::chrono::milliseconds(timeoutMs));
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

 private:
  void OnRead(beast::error_code ec) {
    if (ec) {
      if (ec == beast::error::timeout) ServerMetrics().Dropped(Drop::HandshakeTimeout);
      Log(LogLevel::Debug, "http.error")("error", ec.message());
      return;
    }
    auto request = parser_->release();
    const std::string_view target(request.target().data(), request.target().size());
    // Cuts off the query, so "/game?x=1" gives "/game"; without a '?' find returns npos and the
    // whole target stays. Both views point into the request and are valid only while it lives.
    const std::string_view path = target.substr(0, target.find('?'));

    if (beast::websocket::is_upgrade(request)) {
      if (path != "/game" && path != "/chat") return Reply(request, http::status::not_found, "");
      if (context_.stopping) return Reply(request, http::status::service_unavailable, "stopping\n");
      if (context_.sessions.Count() >= context_.config.maxConnections) {
        ServerMetrics().Dropped(Drop::Busy);
        return Reply(request, http::status::service_unavailable, "busy\n");
      }
      // The path, shutdown and capacity checks come first, so the handshake headers are examined
      // only for a connection that could be taken.
      if (const auto refusal = CheckUpgrade(request); refusal != http::status::ok)
        return Reply(request, refusal, "");
      // The HTTP deadline must not follow the connection into its WebSocket life.
      stream_.expires_never();
      // A client may send frames right behind its request. The read may have taken them into
      // buffer_ already, and they would be lost if they weren't passed on.
      std::string early = beast::buffers_to_string(buffer_.data());
      // The slot moves along, so the end of this HttpSession doesn't give the host's place back.
      return StartWebSocket(stream_.release_socket(), SwitchingProtocols(request), std::move(early),
                            path == "/game" ? Path::Game : Path::Chat, context_, acceptedAt_,
                            std::move(slot_));
    }
    if (request.method() != http::verb::get) return Reply(request, http::status::bad_request, "");
    if (path == "/healthz") {
      if (context_.stopping) return Reply(request, http::status::service_unavailable, "stopping\n");
      return Reply(request, http::status::ok, "ok\n");
    }
    if (path == "/metrics") return Reply(request, http::status::ok, ServerMetrics().Render());
    if (context_.web) return ServeStaticFile(std::move(stream_), request, *context_.web);
    Reply(request, http::status::not_found, "");
  }

  // The response sits in a shared_ptr captured by the handler, because async_write needs the
  // message to stay alive until it is done.
  template <class Request>
  void Reply(const Request& request, http::status status, std::string body) {
    auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
    response->set(http::field::server, "tarn-server");
    response->set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
    if (status == http::status::upgrade_required)
      response->set(http::field::sec_websocket_version, "13");
    response->keep_alive(false);
    response->body() = std::move(body);
    // Works out Content-Length from the body, so the body has to be set before.
    response->prepare_payload();
    http::async_write(
        stream_, *response, [self = shared_from_this(), response](beast::error_code, std::size_t) {
          beast::error_code ignored;
          // Closes only the sending side, so the client sees the end of the answer; an error here
          // changes nothing, as the session is finished.
          self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
        });
  }

  beast::tcp_stream stream_;
  ServerContext& context_;
  const Clock::time_point acceptedAt_;
  HostSlot slot_;  // counted from the accept: a connection that never upgrades takes a seat too
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
};

}  // namespace

void ServeHttp(boost::asio::ip::tcp::socket socket, ServerContext& context,
               Clock::time_point acceptedAt) {
  beast::error_code ec;
  const auto remote = socket.remote_endpoint(ec);
  // The remote address can't be read when the client has already gone; returning closes the
  // socket.
  if (ec) return;
  auto slot = context.hosts.Admit(HostKeyOf(remote.address()));
  if (!slot) {
    // Refused before anything is read: a host at its maximum costs no more than this.
    ServerMetrics().Dropped(Drop::HostConnections);
    static const std::string kBody = "too many connections from this address\n";
    static const std::string kRefusal =
        "HTTP/1.1 429 Too Many Requests\r\nServer: tarn-server\r\nContent-Type: text/plain\r\n"
        "Connection: close\r\nContent-Length: " +
        std::to_string(kBody.size()) + "\r\n\r\n" + kBody;
    // Non-blocking, so a client that doesn't read can't hold up the calling thread. The refusal is
    // a single attempt, and its errors are ignored.
    socket.non_blocking(true, ec);
    socket.write_some(boost::asio::buffer(kRefusal), ec);
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
    return;
  }
  std::make_shared<HttpSession>(std::move(socket), context, acceptedAt, std::move(*slot))->Run();
}

}  // namespace tarn::server

#include "http_session.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <optional>

#include "log.h"
#include "metrics.h"
#include "static_files.h"
#include "ws_session.h"

namespace tarn::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

class HttpSession final : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket socket, ServerContext& context,
              Clock::time_point acceptedAt)
      : stream_(std::move(socket)), context_(context), acceptedAt_(acceptedAt) {}

  void Run() {
    parser_.emplace();
    parser_->header_limit(8 * 1024);
    parser_->body_limit(0);
    stream_.expires_at(acceptedAt_ + std::chrono::milliseconds(context_.config.handshakeTimeoutMs));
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
    const std::string_view path = target.substr(0, target.find('?'));

    if (beast::websocket::is_upgrade(request)) {
      if (path != "/game" && path != "/chat") return Reply(request, http::status::not_found, "");
      if (context_.stopping) return Reply(request, http::status::service_unavailable, "stopping\n");
      if (context_.sessions.Count() >= context_.config.maxConnections) {
        ServerMetrics().Dropped(Drop::Busy);
        return Reply(request, http::status::service_unavailable, "busy\n");
      }
      beast::error_code gone;
      const auto remote = stream_.socket().remote_endpoint(gone);
      if (gone) return;
      auto slot = context_.hosts.Admit(HostKeyOf(remote.address()));
      if (!slot) {
        ServerMetrics().Dropped(Drop::HostConnections);
        return Reply(request, http::status::too_many_requests,
                     "too many connections from this address\n");
      }
      stream_.expires_never();
      return StartWebSocket(std::move(stream_), std::move(request),
                            path == "/game" ? Path::Game : Path::Chat, context_, acceptedAt_,
                            std::move(*slot));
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

  template <class Request>
  void Reply(const Request& request, http::status status, std::string body) {
    auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
    response->set(http::field::server, "tarn-server");
    response->set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
    response->keep_alive(false);
    response->body() = std::move(body);
    response->prepare_payload();
    http::async_write(
        stream_, *response, [self = shared_from_this(), response](beast::error_code, std::size_t) {
          beast::error_code ignored;
          self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
        });
  }

  beast::tcp_stream stream_;
  ServerContext& context_;
  const Clock::time_point acceptedAt_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
};

}  // namespace

void ServeHttp(boost::asio::ip::tcp::socket socket, ServerContext& context,
               Clock::time_point acceptedAt) {
  std::make_shared<HttpSession>(std::move(socket), context, acceptedAt)->Run();
}

}  // namespace tarn::server

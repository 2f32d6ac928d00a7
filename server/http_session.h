// The first request of every TCP connection: an upgrade to /game or /chat, or /healthz or
// /metrics over plain HTTP.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "context.h"

namespace tarn::server {

void ServeHttp(boost::asio::ip::tcp::socket socket, ServerContext& context,
               Clock::time_point acceptedAt);

}  // namespace tarn::server

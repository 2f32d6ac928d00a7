// Hands an upgraded HTTP connection to a WebSocket session of the /game or /chat path.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>

#include "context.h"
#include "hosts.h"
#include "metrics.h"

namespace tarn::server {

void StartWebSocket(boost::beast::tcp_stream stream,
                    boost::beast::http::request<boost::beast::http::empty_body> request, Path path,
                    ServerContext& context, Clock::time_point acceptedAt, HostSlot slot);

}  // namespace tarn::server

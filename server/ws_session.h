// Serves an upgraded HTTP connection as a WebSocket session of the /game or /chat path.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <string>

#include "context.h"
#include "hosts.h"
#include "metrics.h"

namespace tarn::server {

// upgrade: the answer that switches the connection over, written first; early: bytes the client
// sent after its request, read with it.
void StartWebSocket(boost::asio::ip::tcp::socket socket, std::string upgrade, std::string early,
                    Path path, ServerContext& context, Clock::time_point acceptedAt, HostSlot slot);

}  // namespace tarn::server

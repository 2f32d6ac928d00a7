// The server's side of the WebSocket opening handshake: whether a request may be upgraded, and
// the answer that switches the connection over.
#pragma once

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <string>
#include <string_view>

namespace tarn::server {

using UpgradeRequest = boost::beast::http::request<boost::beast::http::empty_body>;

// What is wrong with an upgrade request (bad_request, or upgrade_required for another version
// of the protocol); ok when nothing is.
boost::beast::http::status CheckUpgrade(const UpgradeRequest& request);

// The Sec-WebSocket-Accept value for a client's Sec-WebSocket-Key.
std::string AcceptKey(std::string_view clientKey);

// The "101 Switching Protocols" answer to a request CheckUpgrade passed.
std::string SwitchingProtocols(const UpgradeRequest& request);

}  // namespace tarn::server

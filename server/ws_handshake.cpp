/*
 * Decides whether an HTTP request may become a WebSocket connection and builds the 101 answer,
 * whose accept value is the SHA-1 of the client's key text plus a fixed suffix, in base64.
 */
#include "ws_handshake.h"

#include <openssl/evp.h>

#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

namespace tarn::server {

namespace http = boost::beast::http;

http::status CheckUpgrade(const UpgradeRequest& request) {
  if (request.version() != 11 || request.method() != http::verb::get ||
      !boost::beast::websocket::is_upgrade(request))
    return http::status::bad_request;
  // A missing header reads as empty and fails the size test, which also keeps substr in range.
  // Five groups of three bytes make 20 characters, and the sixteenth byte makes two more and "==".
  const auto key = request[http::field::sec_websocket_key];
  // 16 bytes in base64.
  if (key.size() != 24 || key.substr(22) != "==") return http::status::bad_request;
  if (request[http::field::sec_websocket_version] != "13") return http::status::upgrade_required;
  return http::status::ok;
}

std::string AcceptKey(std::string_view clientKey) {
  const std::string text = std::string(clientKey) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
  // SHA-1 gives 20 bytes, so 28 characters; the extra byte is for the NUL that EVP_EncodeBlock
  // writes but does not count.
  unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int size = EVP_EncodeBlock(encoded, digest, int(length));
  return std::string(reinterpret_cast<const char*>(encoded), std::size_t(size));
}

std::string SwitchingProtocols(const UpgradeRequest& request) {
  const auto key = request[http::field::sec_websocket_key];
  return "HTTP/1.1 101 Switching Protocols\r\nServer: tarn-server\r\nUpgrade: websocket\r\n"
         "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
         AcceptKey(std::string_view(key.data(), key.size())) + "\r\n\r\n";
}

}  // namespace tarn::server

// tarn-server --web DIR over real HTTP on loopback: the page and its files with their types, the
// gzip copy to a browser that accepts it, a 304 for a copy the browser holds, and nothing from
// outside the folder, however the path is written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>
#include <fstream>

#include "support.h"

namespace tarn::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;

// Unlike ServerProcess::Get, this takes extra headers and returns the whole response. The target
// goes out exactly as written, with no ".." or escape resolved on the way. A failed exchange gives
// status 0, which matches no expected status.
http::response<http::string_body> Request(
    const ServerProcess& server, const std::string& target,
    std::vector<std::pair<http::field, std::string>> headers = {}) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  beast::error_code ec;
  stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()), ec);
  http::request<http::empty_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "127.0.0.1");
  for (const auto& [field, value] : headers) request.set(field, value);
  http::write(stream, request, ec);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response, ec);
  if (ec) response.result(http::status::unknown);
  return response;
}

// An absent header reads as an empty string, so comparing with "" checks that it was not sent.
std::string Header(const http::response<http::string_body>& r, http::field field) {
  return std::string(r[field]);
}

class WebServing : public ::testing::Test {
 protected:
  static fs::path MakeFolder() {
    char pattern[] = "/tmp/tarn-web-serving-XXXXXX";
    const fs::path top = mkdtemp(pattern);
    fs::create_directories(top / "web" / "sounds");
    std::ofstream(top / "web" / "index.html") << "<!doctype html><title>Tarn</title>";
    // The explicit length is needed because the leading zero byte would otherwise end the string
    // at once.
    std::ofstream(top / "web" / "tarn.wasm", std::ios::binary) << std::string("\0asm", 4);
    // Not real gzip data: the text only marks which file was served, and the client does not
    // unpack it.
    std::ofstream(top / "web" / "index.html.gz", std::ios::binary) << "gzipped page";
    // Lies beside web, so one ".." from web, or two from web/sounds, would reach it.
    std::ofstream(top / "secret.txt") << "outside";
    return top;
  }
  ~WebServing() override { fs::remove_all(top_); }

  // Declared before server_, whose flags are built from it.
  const fs::path top_ = MakeFolder();
  ServerProcess server_{{"--web", (top_ / "web").string()}};
};

TEST_F(WebServing, ServesTheFolderWithTypesCachingAndGzip) {
  const auto page = Request(server_, "/");
  EXPECT_EQ(page.result_int(), 200);
  EXPECT_EQ(page.body(), "<!doctype html><title>Tarn</title>");
  EXPECT_EQ(Header(page, http::field::content_type), "text/html; charset=utf-8");
  EXPECT_EQ(Header(page, http::field::cache_control), "no-cache");
  // Sent with the plain copy too, because a cache must know that the answer depends on this
  // request header.
  EXPECT_EQ(Header(page, http::field::vary), "Accept-Encoding");
  EXPECT_EQ(Header(page, http::field::content_encoding), "");

  // The query must not take part in finding the file, and the type stays that of the page, not of
  // the .gz copy.
  const auto packed =
      Request(server_, "/index.html?v=2", {{http::field::accept_encoding, "gzip, br"}});
  EXPECT_EQ(packed.result_int(), 200);
  EXPECT_EQ(packed.body(), "gzipped page");
  EXPECT_EQ(Header(packed, http::field::content_encoding), "gzip");
  EXPECT_EQ(Header(packed, http::field::content_type), "text/html; charset=utf-8");

  const auto wasm = Request(server_, "/tarn.wasm");
  EXPECT_EQ(Header(wasm, http::field::content_type), "application/wasm");
  EXPECT_EQ(wasm.body().size(), 4u);
  const std::string etag = Header(wasm, http::field::etag);
  ASSERT_FALSE(etag.empty());
  // Sending back the tag just received says the client holds the current copy, so only headers
  // should return.
  const auto again = Request(server_, "/tarn.wasm", {{http::field::if_none_match, etag}});
  EXPECT_EQ(again.result_int(), 304);
  EXPECT_EQ(again.body(), "");

  // The server's own paths are still its own.
  EXPECT_EQ(server_.Get("/healthz"), (std::pair<int, std::string>{200, "ok\n"}));
}

TEST_F(WebServing, NothingOutsideTheFolder) {
  // %2e is a dot and %2f a slash, so "/sounds/..%2f..%2fsecret.txt" decodes to a path two folders
  // up. The list also has a folder, a missing file and an encoded zero byte.
  for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/sounds/..%2f..%2fsecret.txt",
                             "/sounds/%2e%2e/%2e%2e/secret.txt", "//tmp/secret.txt", "/sounds",
                             "/missing.js", "/index.html%00"}) {
    const auto response = Request(server_, target);
    EXPECT_EQ(response.result_int(), 404) << target;
    EXPECT_EQ(response.body().find("outside"), std::string::npos) << target;
  }
}

TEST(WebServingSetting, NeedsAFolder) {
  // No fixture here, since the server is expected to exit by itself; one that kept running would
  // give -2.
  const auto [status, said] = RunServerToExit({"--web", "/nonexistent/tarn-web"});
  EXPECT_EQ(status, 2);
  EXPECT_NE(said.find("expects a folder"), std::string::npos) << said;
}

}  // namespace
}  // namespace tarn::testing

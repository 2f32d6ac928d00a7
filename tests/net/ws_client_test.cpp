// The client's socket against a server of the test's own: a small Beast server on a loopback port
// does what each test tells it to.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <functional>
#include <future>
#include <thread>

#include "runtime/net/ws_client.h"

namespace tarn::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using Stream = websocket::stream<tcp::socket>;

// Accepts one WebSocket connection on 127.0.0.1 and runs the behaviour on it on its own thread.
class HostileServer {
 public:
  explicit HostileServer(std::function<void(Stream&)> behaviour, int receiveBuffer = 0)
      : acceptor_(io_) {
    const tcp::endpoint any(asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(any.protocol());
    // Set before listening, so that the accepted socket holds little that it does not read.
    if (receiveBuffer) acceptor_.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
    acceptor_.bind(any);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this, behaviour = std::move(behaviour)] {
      beast::error_code ec;
      tcp::socket socket(io_);
      acceptor_.accept(socket, ec);
      if (ec) return;
      Stream ws(std::move(socket));
      ws.accept(ec);
      if (!ec) behaviour(ws);
    });
  }
  ~HostileServer() {
    // A client that never came: a connection of our own ends the wait in accept.
    asio::io_context io;
    tcp::socket poke(io);
    beast::error_code ignored;
    poke.connect({asio::ip::make_address("127.0.0.1"), port_}, ignored);
    poke.close(ignored);
    thread_.join();
  }

  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_); }

 private:
  asio::io_context io_;
  tcp::acceptor acceptor_;
  uint16_t port_ = 0;
  std::thread thread_;
};

// Reads until the client closes or goes; the close code it sent, 0 when it sent none.
int CloseCodeFromClient(Stream& ws) {
  beast::flat_buffer buffer;
  beast::error_code ec;
  while (!ec) ws.read(buffer, ec);
  return ec == websocket::error::closed ? int(ws.reason().code) : 0;
}

// Polls every few milliseconds until an event satisfies done or the time-out passes.
std::vector<WsEvent> PollUntil(WsClient& client, const std::function<bool(const WsEvent&)>& done,
                               std::chrono::milliseconds timeout = 10s) {
  std::vector<WsEvent> events;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const size_t before = events.size();
    client.Poll(events);
    for (size_t i = before; i < events.size(); ++i)
      if (done(events[i])) return events;
    std::this_thread::sleep_for(2ms);
  }
  return events;
}

// How the game ends its network before its engine: nothing may wake it afterwards.
TEST(WsClientStop, CutsTheConnectionUnannouncedAndIgnoresEveryLaterCall) {
  std::promise<int> closeCode;
  HostileServer server([&](Stream& ws) { closeCode.set_value(CloseCodeFromClient(ws)); });
  std::atomic<int> wakes{0};
  WsClient client([&wakes] { ++wakes; });
  client.Connect(server.url(), "/game");
  const std::vector<WsEvent> opening =
      PollUntil(client, [](const WsEvent& e) { return e.kind == WsEvent::Kind::Opened; });
  ASSERT_EQ(opening.size(), 1u);

  client.Stop();
  EXPECT_EQ(closeCode.get_future().get(), 0);
  const int wakesAtStop = wakes;
  client.Connect("not an address", "/game");
  client.Connect(server.url(), "/game");
  client.Send("{}");
  client.Close("late");
  client.DropAfter(0ms, "late");
  std::this_thread::sleep_for(20ms);
  std::vector<WsEvent> events;
  client.Poll(events);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(wakes, wakesAtStop);
}

}  // namespace
}  // namespace tarn::net

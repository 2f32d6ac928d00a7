// The client's socket against a hostile server: a small Beast server on a loopback port does what
// each test tells it to. The client reads no frame over the protocol's size, keeps a bounded
// amount waiting in either direction, and drops a server that passes a limit with a cause that
// says which; the multiplayer client hands that cause to its disconnect path.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <functional>
#include <future>
#include <thread>

#include "runtime/net/log.h"
#include "runtime/net/multiplayer_client.h"
#include "runtime/net/protocol/limits.h"
#include "runtime/net/ws_client.h"

namespace tarn::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using Stream = websocket::stream<tcp::socket>;

constexpr std::size_t kMaxFrame = protocol::kMaxFrameBytes;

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

bool IsClosed(const WsEvent& e) {
  return e.kind == WsEvent::Kind::Closed;
}

TEST(WsClientLimits, FramesOverTheProtocolsSizeDropTheServer) {
  struct Case {
    size_t bytes;
    bool delivered;
    int closeCode;  // what the server hears; -1: it is cut off while it still writes the frame
  };
  const int normal = websocket::close_code::normal, tooBig = websocket::close_code::too_big;
  for (const Case& c : {Case{kMaxFrame, true, normal}, Case{kMaxFrame + 1, false, tooBig},
                        Case{1 << 20, false, -1}}) {
    SCOPED_TRACE(c.bytes);
    std::promise<int> closeCode;
    HostileServer server([&](Stream& ws) {
      ws.text(true);
      beast::error_code ec;
      ws.write(asio::buffer(std::string(c.bytes, 'x')), ec);
      ws.write(asio::buffer(std::string("after")), ec);
      closeCode.set_value(CloseCodeFromClient(ws));
    });
    WsClient client;
    client.Connect(server.url(), "/game");
    const std::vector<WsEvent> events =
        PollUntil(client, [](const WsEvent& e) { return IsClosed(e) || e.text == "after"; });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, WsEvent::Kind::Opened);
    if (c.delivered) {
      ASSERT_EQ(events.size(), 3u);
      EXPECT_EQ(events[1].text.size(), c.bytes);
      EXPECT_EQ(events[2].text, "after");
      client.Close("done");
    } else {
      // Nothing of the oversize frame, nor what followed it, reaches the game.
      ASSERT_EQ(events.size(), 2u);
      EXPECT_TRUE(IsClosed(events[1]));
      EXPECT_EQ(events[1].text, "the server sent a frame over 4096 bytes");
      EXPECT_TRUE(events[1].opened);
    }
    const int heard = closeCode.get_future().get();
    // A refusing client closes with the server's "after" still unread, so its TCP reset can
    // overtake its close frame: the server then hears a cut connection instead of the code.
    if (c.delivered) {
      EXPECT_EQ(heard, c.closeCode);
    } else if (c.closeCode >= 0) {
      EXPECT_TRUE(heard == c.closeCode || heard == 0) << heard;
    }
  }
}

TEST(WsClientLimits, AServerThatSendsFasterThanTheGameTakesIsDroppedAtTheCap) {
  const std::string frame(1000, 'f');
  std::promise<size_t> sent;
  HostileServer server([&](Stream& ws) {
    ws.text(true);
    size_t count = 0;
    beast::error_code ec;
    while (!ec && count < 100000) {
      ws.write(asio::buffer(frame), ec);
      if (!ec) ++count;
    }
    sent.set_value(count);
  });
  WsClient client;
  client.Connect(server.url(), "/game");
  // The game takes nothing until the server can send no more.
  auto flooded = sent.get_future();
  ASSERT_EQ(flooded.wait_for(30s), std::future_status::ready);
  const size_t count = flooded.get();

  std::vector<WsEvent> events;
  client.Poll(events);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().kind, WsEvent::Kind::Opened);
  ASSERT_TRUE(IsClosed(events.back()));
  EXPECT_EQ(events.back().text, "the server sent more than 2 MiB that the game has not taken yet");
  const size_t messages = events.size() - 2;
  EXPECT_LE(messages * frame.size(), WsClient::kMaxWaitingEventBytes);
  EXPECT_GT(messages * frame.size(), WsClient::kMaxWaitingEventBytes / 2);
  EXPECT_LT(messages, count);
}

TEST(WsClientLimits, AServerThatStopsReadingIsDroppedOnceTheSendQueueIsFull) {
  std::promise<void> release;
  HostileServer server(
      [released = release.get_future().share()](Stream&) {
        released.wait_for(30s);  // holds the connection open and reads nothing
      },
      4096);
  WsClient client;
  client.Connect(server.url(), "/game");
  const auto isOpened = [](const WsEvent& e) { return e.kind == WsEvent::Kind::Opened; };
  const std::vector<WsEvent> opening = PollUntil(client, isOpened);
  ASSERT_TRUE(!opening.empty() && isOpened(opening.back()));

  // Kernel buffers take the first megabytes; then frames wait in the client, up to the cap.
  const std::string frame(kMaxFrame, 's');
  std::vector<WsEvent> events;
  int sends = 0;
  for (; sends < 20000 && events.empty(); ++sends) {
    client.Send(frame);
    if (sends % 100 == 0) client.Poll(events);
  }
  if (events.empty()) events = PollUntil(client, IsClosed);
  release.set_value();
  ASSERT_EQ(events.size(), 1u) << "sent " << sends;
  EXPECT_TRUE(IsClosed(events[0]));
  EXPECT_EQ(events[0].text, "the server stopped taking frames (" +
                                std::to_string(WsClient::kMaxWaitingSends) +
                                " waiting to be sent)");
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

// The cause reaches the game's disconnect path and the client's log.
class RecordingListener final : public MultiplayerListener {
 public:
  void OnDisconnected(std::string_view why) override { reason = std::string(why); }
  std::string reason;
};

TEST(WsClientLimits, TheMultiplayerClientReportsTheCauseAsADisconnect) {
  HostileServer server([](Stream& ws) {
    beast::flat_buffer hello;
    beast::error_code ec;
    ws.read(hello, ec);
    ws.text(true);
    ws.write(asio::buffer(std::string(kMaxFrame + 1, '{')), ec);
    CloseCodeFromClient(ws);
  });
  std::vector<std::string> log;
  SetLogSink([&](std::string_view line) { log.emplace_back(line); });
  RecordingListener listener;
  MultiplayerClient client(server.url());
  client.AddListener(&listener);
  client.Connect("1.0");
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (listener.reason.empty() && std::chrono::steady_clock::now() < deadline) {
    client.Service();
    std::this_thread::sleep_for(2ms);
  }
  SetLogSink({});
  EXPECT_EQ(listener.reason, "the server sent a frame over 4096 bytes");
  EXPECT_EQ(client.State(), NetState::Disconnected);
  EXPECT_NE(std::find(log.begin(), log.end(), "disconnected: " + listener.reason), log.end());
}

}  // namespace
}  // namespace tarn::net

/*
 * Plays the socket's part for an Outbox: it gathers the bytes to send, reports how many were
 * written, and checks what remains. Gather leaves the queue as it is and only Written moves it on,
 * so gathering twice gives the same bytes. Pushed frames get their WebSocket header from the
 * outbox, and the tests compare the result with Wire's.
 */
#include "outbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::server {
namespace {

Frame Text(const std::string& text) {
  return std::make_shared<const std::string>(text);
}

// The bytes the next write would send.
std::string Gathered(const Outbox& outbox, std::size_t maxFrames = 32) {
  std::vector<boost::asio::const_buffer> buffers;
  outbox.Gather(buffers, maxFrames);
  std::string out;
  for (const auto& b : buffers) out.append(static_cast<const char*>(b.data()), b.size());
  return out;
}

// 0x81 is a final text frame and the length is a single byte, so payloads must stay below 126
// bytes. "abc" becomes 0x81, 0x03, "abc".
std::string Wire(const std::string& payload) {
  return std::string{char(0x81), char(payload.size())} + payload;
}

TEST(Outbox, AWriteThatStopsAnywhereGoesOnFromThere) {
  const std::vector<std::string> payloads = {"abc", "defgh", "ij"};
  std::string wire;
  for (const auto& p : payloads) wire += Wire(p);
  // The three frames take 5 + 7 + 4 = 16 bytes, so steps of 1 to 16 stop inside headers, inside
  // payloads and on the borders between frames.
  for (std::size_t step = 1; step <= wire.size(); ++step) {
    SCOPED_TRACE("writes of " + std::to_string(step) + " bytes");
    Outbox outbox;
    const Clock::time_point t0{std::chrono::seconds(1)};
    for (std::size_t i = 0; i < payloads.size(); ++i)
      outbox.Push(Text(payloads[i]), 1, t0 + std::chrono::seconds(i));
    std::string sent;
    std::vector<Clock::time_point> finished;
    while (!outbox.Empty()) {
      const std::string next = Gathered(outbox);
      ASSERT_EQ(next, wire.substr(sent.size()));
      const std::size_t n = std::min(step, next.size());
      sent += next.substr(0, n);
      // The callback runs once for each frame whose last byte went out, with the time given to
      // Push, so finished must list the three times in order.
      outbox.Written(n, [&](bool, Clock::time_point start) { finished.push_back(start); });
    }
    EXPECT_EQ(sent, wire);
    EXPECT_EQ(finished, (std::vector<Clock::time_point>{t0, t0 + std::chrono::seconds(1),
                                                        t0 + std::chrono::seconds(2)}));
    EXPECT_EQ(outbox.Counted(), 0u);
  }
}

TEST(Outbox, ANewerFrameOfAKeyReplacesTheUnsentOneAndCountsForNothing) {
  Outbox outbox;
  const Frame ann = Text("ann"), bob = Text("bob");
  outbox.Push(Text("ann:1"), 1, {}, ann);
  outbox.Push(Text("bob:1"), 1, {}, bob);
  outbox.Push(Text("hi"), 1);
  outbox.Push(Text("ann:2"), 1, {}, Text("ann"));  // an equal key, not the same pointer
  // The replacement goes to the back of the queue and does not take the old frame's place.
  EXPECT_EQ(Gathered(outbox), Wire("bob:1") + Wire("hi") + Wire("ann:2"));
  // Only "hi" counts, as the other frames have keys.
  EXPECT_EQ(outbox.Counted(), 1u);
  // A frame already begun on the wire stays whole.
  outbox.Written(3, [](bool, Clock::time_point) {});
  // The three bytes written were the header and the "b". Dropping the rest would break the stream,
  // so bob:2 queues behind everything else.
  outbox.Push(Text("bob:2"), 1, {}, bob);
  EXPECT_EQ(Gathered(outbox), Wire("bob:1").substr(3) + Wire("hi") + Wire("ann:2") + Wire("bob:2"));
}

TEST(Outbox, AWriteTakesAtMostTheFramesAskedAndRawBytesHaveNoHeader) {
  Outbox outbox;
  // With 0 in place of 1 the bytes go out as they are, and Written reports them with false. They
  // still use up one of the three frames asked for.
  outbox.Push(Text("HTTP/1.1 101\r\n\r\n"), 0);
  for (int i = 0; i < 5; ++i) outbox.Push(Text(std::to_string(i)), 1);
  EXPECT_EQ(Gathered(outbox, 3), "HTTP/1.1 101\r\n\r\n" + Wire("0") + Wire("1"));
  std::vector<bool> frames;
  outbox.Written(Gathered(outbox, 3).size(),
                 [&](bool frame, Clock::time_point) { frames.push_back(frame); });
  EXPECT_EQ(frames, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(Gathered(outbox), Wire("2") + Wire("3") + Wire("4"));
}

}  // namespace
}  // namespace tarn::server

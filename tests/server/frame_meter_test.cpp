/*
 * Feeds hand-built WebSocket bytes to a FrameMeter and checks how many frames began and since when
 * something has been open. The table runs each stream whole and in small pieces, since the split
 * must not change the result. Feed returns only the frames that its own call adds, so the tests
 * sum its results. An OpenSince equal to time_point{} means that neither a frame nor a fragmented
 * message is pending.
 */
#include "frame_meter.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn::server {
namespace {

// A frame as a client (masked) or a server (not) would send it.
std::string Frame(int opcode, bool fin, std::size_t payload, bool masked = true) {
  std::string out(1, char((fin ? 0x80 : 0) | opcode));
  const char mask = masked ? char(0x80) : char(0);
  // The length takes the shortest form: up to 125 it sits in the second byte, 126 there announces
  // two more bytes and 127 eight, high byte first. A payload of 300 gives 126, 0x01, 0x2c.
  if (payload < 126) {
    out += char(mask | char(payload));
  } else if (payload < 65536) {
    out += char(mask | 126);
    out += char(payload >> 8);
    out += char(payload & 0xff);
  } else {
    out += char(mask | 127);
    for (int shift = 56; shift >= 0; shift -= 8) out += char((payload >> shift) & 0xff);
  }
  // The key is added but the payload is not XORed with it, which is enough here because the tests
  // check only counts and times.
  if (masked) out += "\x11\x22\x33\x44";
  return out + std::string(payload, 'p');
}

std::string Repeat(const std::string& bytes, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += bytes;
  return out;
}

TEST(FrameMeter, CountsEveryFrameAndSeesWhatIsLeftOpenHoweverTheBytesArrive) {
  // A frame counts from its first byte, so a cut one still expects 1: six bytes of the five-byte
  // text frame are two of header and four of key, with no payload yet. A ping has its own FIN bit,
  // but that does not end the message around it.
  const struct {
    const char* what;
    std::string bytes;
    std::size_t frames;
    bool open;
  } cases[] = {
      {"a text frame", Frame(1, true, 5), 1, false},
      {"an unmasked frame", Frame(1, true, 5, false), 1, false},
      {"a 16-bit length", Frame(1, true, 300), 1, false},
      {"a 64-bit length", Frame(2, true, 70000), 1, false},
      {"an empty frame", Frame(1, true, 0), 1, false},
      {"a ping between two fragments", Frame(1, false, 3) + Frame(9, true, 0) + Frame(0, true, 4),
       3, false},
      {"a message of empty fragments that never ends",
       Frame(1, false, 0) + Repeat(Frame(0, false, 0), 3), 4, true},
      {"a ping inside an unfinished message", Frame(1, false, 3) + Frame(9, true, 2), 2, true},
      {"the head of a frame", Frame(1, true, 5).substr(0, 6), 1, true},
      {"part of a 16-bit length", Frame(1, true, 300).substr(0, 3), 1, true},
      {"a hundred pings", Repeat(Frame(9, true, 0), 100), 100, false},
      {"pongs then a message", Repeat(Frame(10, true, 4), 5) + Frame(1, true, 90), 6, false},
  };
  const auto t0 = FrameMeter::Clock::now();
  for (const auto& c : cases) {
    for (const std::size_t chunk : {c.bytes.size(), std::size_t(1), std::size_t(3)}) {
      SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(chunk));
      FrameMeter meter;
      std::size_t frames = 0;
      const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
      for (std::size_t at = 0; at < c.bytes.size(); at += chunk)
        frames += meter.Feed(data + at, std::min(chunk, c.bytes.size() - at), t0);
      EXPECT_EQ(frames, c.frames);
      // Every piece is fed at t0, so an open stream can only date from t0.
      EXPECT_EQ(meter.OpenSince(), c.open ? t0 : FrameMeter::Clock::time_point{});
    }
  }
}

TEST(FrameMeter, AnOpenFrameDatesFromItsFirstByte) {
  const std::string frame = Frame(1, true, 20);
  const auto* data = reinterpret_cast<const unsigned char*>(frame.data());
  const auto t0 = FrameMeter::Clock::now();
  FrameMeter meter;
  // The frame has 26 bytes: 2 of header, 4 of key and 20 of payload. The first byte counts it, the
  // next ten add nothing and leave its date alone, and the last fifteen close it.
  EXPECT_EQ(meter.Feed(data, 1, t0), 1u);
  EXPECT_EQ(meter.Feed(data + 1, 10, t0 + std::chrono::seconds(3)), 0u);
  EXPECT_EQ(meter.OpenSince(), t0);
  EXPECT_EQ(meter.Feed(data + 11, frame.size() - 11, t0 + std::chrono::seconds(6)), 0u);
  EXPECT_EQ(meter.OpenSince(), FrameMeter::Clock::time_point{});
}

}  // namespace
}  // namespace tarn::server

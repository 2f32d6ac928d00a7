/*
 * Feeds hand-built WebSocket frames to the server's reader and compares what comes out, then
 * checks the frame header writer and the HTTP upgrade handshake. ClientFrame makes the wire bytes,
 * a test passes them to Feed in pieces of its choosing, and the Recorder given as sink counts the
 * frames begun and keeps the messages as strings. The time is an argument of Feed, so no test has
 * to sleep.
 */
#include "ws_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ws_handshake.h"

namespace tarn::server {
namespace {

// Sits between the 300-byte payloads that must pass and the 70000-byte one that must not. The
// fragment case sends kMax - 10 and then 11 bytes, 4097 in all, one over.
constexpr std::size_t kMax = 4096;

// A frame as a client (masked) or a server (not) would send it.
std::string ClientFrame(int opcode, bool fin, const std::string& payload, bool masked = true,
                        int rsv = 0) {
  std::string out(1, char((fin ? 0x80 : 0) | rsv | opcode));
  const char mask = masked ? char(0x80) : char(0);
  const std::size_t size = payload.size();
  // The second byte holds the mask bit and a length up to 125; 126 there announces two length
  // bytes and 127 eight, high byte first. A masked payload of 300 gives 0xfe 0x01 0x2c.
  if (size < 126) {
    out += char(mask | char(size));
  } else if (size < 65536) {
    out += char(mask | 126);
    out += char(size >> 8);
    out += char(size & 0xff);
  } else {
    out += char(mask | 127);
    for (int shift = 56; shift >= 0; shift -= 8) out += char((size >> shift) & 0xff);
  }
  const char key[4] = {0x11, 0x22, 0x33, 0x44};
  if (masked) out.append(key, 4);
  // Masking is XOR with the key repeated every four bytes, so doing it again restores the payload:
  // 'h' (0x68) goes out as 0x79 under 0x11. An unmasked frame carries no key.
  for (std::size_t i = 0; i < size; ++i) out += masked ? char(payload[i] ^ key[i % 4]) : payload[i];
  return out;
}

std::string ClientFrame(int opcode, bool fin, std::size_t size) {
  return ClientFrame(opcode, fin, std::string(size, 'p'));
}

std::string Repeat(const std::string& bytes, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += bytes;
  return out;
}

// What a reader handed over, one "kind:payload" a message; it lets the first `allowed` frames
// through.
struct Recorder final : WsReader::Sink {
  std::size_t begun = 0;
  std::size_t allowed = SIZE_MAX;
  std::vector<std::string> messages;
  // Counts before it compares, so refused frames are in `begun` as well.
  bool OnFrameBegun() override { return ++begun <= allowed; }
  void OnMessage(WsReader::Kind kind, std::string_view payload) override {
    // Indexed by the value of the enumerator, so the names must keep the order of WsReader::Kind.
    static const char* const kNames[] = {"text", "binary", "close", "ping", "pong"};
    messages.push_back(std::string(kNames[int(kind)]) + ":" + std::string(payload));
  }
};

using Fault = WsReader::Fault;

TEST(WsReader, ReadsEveryFrameHoweverTheBytesArrive) {
  const struct {
    const char* what;
    std::string bytes;
    // Frames begun, counting one whose bytes stop short and the one that raises the fault.
    std::size_t frames;
    // A frame or a fragmented message is still unfinished when the bytes run out. Compared only in
    // cases without a fault.
    bool open;
    std::vector<std::string> messages;
    Fault fault = Fault::None;
  } cases[] = {
      {"a text frame", ClientFrame(1, true, "hello"), 1, false, {"text:hello"}},
      {"a 16-bit length", ClientFrame(1, true, 300), 1, false, {"text:" + std::string(300, 'p')}},
      {"an empty frame", ClientFrame(1, true, ""), 1, false, {"text:"}},
      {"a binary frame", ClientFrame(2, true, "\xff\x01"), 1, false, {"binary:\xff\x01"}},
      {"two messages in one read",
       ClientFrame(1, true, "ab") + ClientFrame(1, true, "cd"),
       2,
       false,
       {"text:ab", "text:cd"}},
      {"a ping between two fragments",
       ClientFrame(1, false, "abc") + ClientFrame(9, true, "") + ClientFrame(0, true, "defg"),
       3,
       false,
       {"ping:", "text:abcdefg"}},
      {"a message ended by an empty fragment",
       ClientFrame(1, false, "abc") + ClientFrame(0, true, ""),
       2,
       false,
       {"text:abc"}},
      {"a message of empty fragments that never ends",
       ClientFrame(1, false, "") + Repeat(ClientFrame(0, false, ""), 3),
       4,
       true,
       {}},
      {"a ping inside an unfinished message",
       ClientFrame(1, false, "abc") + ClientFrame(9, true, "xy"),
       2,
       true,
       {"ping:xy"}},
      {"the head of a frame", ClientFrame(1, true, "hello").substr(0, 6), 1, true, {}},
      {"part of a 16-bit length", ClientFrame(1, true, 300).substr(0, 3), 1, true, {}},
      {"a hundred pings", Repeat(ClientFrame(9, true, ""), 100), 100, false,
       std::vector<std::string>(100, "ping:")},
      {"pongs then a message",
       Repeat(ClientFrame(10, true, "abcd"), 2) + ClientFrame(1, true, "m"),
       3,
       false,
       {"pong:abcd", "pong:abcd", "text:m"}},
      {"a close with its code", ClientFrame(8, true, "\x03\xe8"), 1, false, {"close:\x03\xe8"}},
      {"UTF-8 text", ClientFrame(1, true, "na\xc3\xafve"), 1, false, {"text:na\xc3\xafve"}},
      // Faults: what came before still counts.
      {"an unmasked frame", ClientFrame(1, true, "hello", false), 1, true, {}, Fault::Protocol},
      {"a reserved bit", ClientFrame(1, true, "x", true, 0x40), 1, true, {}, Fault::Protocol},
      {"an unknown opcode", ClientFrame(3, true, "x"), 1, true, {}, Fault::Protocol},
      {"a continuation with no message", ClientFrame(0, true, "x"), 1, true, {}, Fault::Protocol},
      {"a message inside a message",
       ClientFrame(1, false, "a") + ClientFrame(1, true, "b"),
       2,
       true,
       {},
       Fault::Protocol},
      {"a fragmented ping", ClientFrame(9, false, ""), 1, true, {}, Fault::Protocol},
      {"a long ping", ClientFrame(9, true, 126), 1, true, {}, Fault::Protocol},
      {"a close with half a code", ClientFrame(8, true, "\x03"), 1, false, {}, Fault::Protocol},
      {"a frame over the limit", ClientFrame(1, true, 70000), 1, true, {}, Fault::TooBig},
      {"fragments over the limit",
       ClientFrame(1, false, kMax - 10) + ClientFrame(0, true, 11),
       2,
       true,
       {},
       Fault::TooBig},
      {"text that is not UTF-8",
       ClientFrame(1, false, "a\xc3") + ClientFrame(0, true, "("),
       2,
       false,
       {},
       Fault::BadText},
  };
  // One time for all reads, so an open stream must report exactly t0, and a finished one the
  // default time point.
  const auto t0 = WsReader::Clock::now();
  for (const auto& c : cases) {
    // Whole, then by single bytes, then by threes: the 11 bytes of the "hello" frame come as 3, 3,
    // 3 and 2, which cuts inside the key and inside the payload.
    for (const std::size_t chunk : {c.bytes.size(), std::size_t(1), std::size_t(3)}) {
      SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(chunk));
      WsReader reader(kMax);
      Recorder sink;
      // Each pass needs a fresh copy, since the reader changes the bytes and a second unmasking
      // would mask them again.
      std::string bytes = c.bytes;  // unmasked where it lies
      auto* data = reinterpret_cast<unsigned char*>(bytes.data());
      Fault fault = Fault::None;
      for (std::size_t at = 0; at < bytes.size() && fault == Fault::None; at += chunk)
        fault = reader.Feed(data + at, std::min(chunk, bytes.size() - at), t0, sink);
      EXPECT_EQ(fault, c.fault);
      EXPECT_EQ(sink.begun, c.frames);
      EXPECT_EQ(sink.messages, c.messages);
      if (c.fault == Fault::None) {
        EXPECT_EQ(reader.OpenSince(), c.open ? t0 : WsReader::Clock::time_point{});
      }
    }
  }
}

// The frame has 2 + 4 + 20 = 26 bytes, fed as 1, 10 and 15. The read at three seconds must not
// move the date, or a slow frame would keep looking new; the read that completes it clears the
// date.
TEST(WsReader, AnOpenFrameDatesFromItsFirstByte) {
  std::string frame = ClientFrame(1, true, 20);
  auto* data = reinterpret_cast<unsigned char*>(frame.data());
  const auto t0 = WsReader::Clock::now();
  WsReader reader(kMax);
  Recorder sink;
  reader.Feed(data, 1, t0, sink);
  reader.Feed(data + 1, 10, t0 + std::chrono::seconds(3), sink);
  EXPECT_EQ(reader.OpenSince(), t0);
  reader.Feed(data + 11, frame.size() - 11, t0 + std::chrono::seconds(6), sink);
  EXPECT_EQ(reader.OpenSince(), WsReader::Clock::time_point{});
  EXPECT_EQ(sink.messages.size(), 1u);
}

// A false from OnFrameBegun drops that frame's message but does not stop the reading, so all five
// are counted while two are kept.
TEST(WsReader, FramesBeyondARefusedOneAreCountedButNotHandedOver) {
  std::string bytes = Repeat(ClientFrame(1, true, "m"), 5);
  WsReader reader(kMax);
  Recorder sink;
  sink.allowed = 2;
  reader.Feed(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), {}, sink);
  EXPECT_EQ(sink.begun, 5u);
  EXPECT_EQ(sink.messages, (std::vector<std::string>{"text:m", "text:m"}));
}

TEST(WsFrameHeader, EachLengthTakesItsForm) {
  // The sizes sit on both sides of each change of form, and with no mask bit the second byte is
  // the bare length, 126 or 127. Heads with zero bytes need an explicit length, as a plain literal
  // would end at the first zero.
  const struct {
    std::size_t payload;
    std::string head;
  } cases[] = {{0, std::string("\x81\x00", 2)},
               {125, "\x81\x7d"},
               {126, std::string("\x81\x7e\x00\x7e", 4)},
               {65535, "\x81\x7e\xff\xff"},
               {65536, std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10)}};
  for (const auto& c : cases) {
    unsigned char out[10];
    const std::size_t size = WriteFrameHeader(out, 1, c.payload);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), c.head) << c.payload;
  }
}

TEST(WsHandshake, TheAcceptKeyAndWhatIsRefused) {
  // The example of the WebSocket standard.
  EXPECT_EQ(AcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  namespace http = boost::beast::http;
  // Lets each check below change one thing at a time. A null key leaves the header out altogether,
  // and version 11 means HTTP/1.1.
  const auto request = [](http::verb verb, int version, const char* key, const char* wsVersion) {
    UpgradeRequest r{verb, "/game", version};
    r.set(http::field::host, "127.0.0.1");
    r.set(http::field::connection, "Upgrade");
    r.set(http::field::upgrade, "websocket");
    if (key) r.set(http::field::sec_websocket_key, key);
    r.set(http::field::sec_websocket_version, wsVersion);
    return r;
  };
  const char* key = "dGhlIHNhbXBsZSBub25jZQ==";
  // Of these refusals, the wrong WebSocket version alone gets upgrade_required; a missing or
  // malformed key, a POST and HTTP/1.0 are bad requests.
  EXPECT_EQ(CheckUpgrade(request(http::verb::get, 11, key, "13")), http::status::ok);
  EXPECT_EQ(CheckUpgrade(request(http::verb::get, 11, key, "8")), http::status::upgrade_required);
  EXPECT_EQ(CheckUpgrade(request(http::verb::get, 11, nullptr, "13")), http::status::bad_request);
  EXPECT_EQ(CheckUpgrade(request(http::verb::get, 11, "short", "13")), http::status::bad_request);
  EXPECT_EQ(CheckUpgrade(request(http::verb::post, 11, key, "13")), http::status::bad_request);
  EXPECT_EQ(CheckUpgrade(request(http::verb::get, 10, key, "13")), http::status::bad_request);
  EXPECT_NE(SwitchingProtocols(request(http::verb::get, 11, key, "13"))
                .find("\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tarn::server

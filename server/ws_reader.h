// Reads the WebSocket frames a client sends, however the bytes arrive: checks each header,
// unmasks the payloads, joins the fragments of a message and hands over every whole message and
// every control frame. It counts each frame as it begins (control frames and empty fragments
// cost a token of the rate too) and sees how long a frame or a message has been left open.
// A whole frame that lies in the bytes read is unmasked where it lies and handed over without a
// copy; only a frame split across reads is gathered, in a buffer given back once it is done.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::server {

class WsReader {
 public:
  using Clock = std::chrono::steady_clock;

  // The frame opcodes on the wire (the session writes them too).
  static constexpr unsigned kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9,
                            kPong = 10;

  enum class Kind { Text, Binary, Close, Ping, Pong };
  // What ends the connection, with the close code it is answered with.
  enum class Fault { None, Protocol = 1002, BadText = 1007, TooBig = 1009 };

  class Sink {
   public:
    // A frame has begun; false stops handing over messages (the rest is still read).
    virtual bool OnFrameBegun() = 0;
    virtual void OnMessage(Kind kind, std::string_view payload) = 0;

   protected:
    ~Sink() = default;
  };

  explicit WsReader(std::size_t maxMessage) : maxMessage_(maxMessage) {}

  // Reads the next bytes of the stream; they may be unmasked in place. After a fault the rest
  // of the stream means nothing and must not be fed.
  Fault Feed(unsigned char* data, std::size_t size, Clock::time_point now, Sink& sink);

  // Since when a frame or a message has been begun and not finished; the epoch when none is.
  Clock::time_point OpenSince() const { return openSince_; }

  // Gives back the memory of a finished message.
  void Release();

 private:
  enum class Part { First, Second, Length, Mask, Payload };

  Fault BeginFrame(unsigned char first, Clock::time_point now, Sink& sink);
  Fault ReadLength(unsigned char second);
  Fault CheckLength();
  // The payload is complete: hands over the frame's message if it ends one.
  Fault EndFrame(std::string_view payload, Sink& sink);
  void Unmask(unsigned char* data, std::size_t size);

  const std::size_t maxMessage_;
  Part part_ = Part::First;
  bool fin_ = false;
  unsigned opcode_ = 0;
  unsigned messageOpcode_ = 0;  // 1 or 2 while a fragmented message is open
  int lengthBytes_ = 0;         // extended length bytes still to read
  uint64_t length_ = 0;         // the frame's payload length
  uint64_t done_ = 0;           // payload bytes read so far
  int maskBytes_ = 0;
  unsigned char mask_[4] = {};
  bool delivering_ = true;
  std::string message_;  // fragments so far, or a frame split across reads
  std::string control_;  // a control frame split across reads
  Clock::time_point openSince_{};
};

// The header of a frame the server sends (unmasked, one frame per message): its size.
std::size_t WriteFrameHeader(unsigned char* out, unsigned opcode, std::size_t payload);

// Whether text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace tarn::server

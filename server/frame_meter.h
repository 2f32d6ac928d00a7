// Follows the frame headers in the bytes a client sends, below the WebSocket stream, which
// answers pings and swallows empty fragments without telling anyone: every frame is counted,
// and a frame or a fragmented message left unfinished is seen for how long it has been open.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tarn::server {

class FrameMeter {
 public:
  using Clock = std::chrono::steady_clock;

  // Reads the next bytes of the stream; returns how many frames began in them.
  std::size_t Feed(const unsigned char* data, std::size_t size, Clock::time_point now);

  // Since when a frame or a message has been begun and not finished; the epoch when none is.
  Clock::time_point OpenSince() const { return openSince_; }

 private:
  enum class Part { First, Second, Length, Mask, Payload };

  // Moves past the parts of the frame that have nothing left to read, and ends it.
  void Settle();

  Part part_ = Part::First;
  bool fin_ = false;
  bool control_ = false;
  bool masked_ = false;
  bool inMessage_ = false;  // a data frame without FIN has come, its last fragment has not
  int lengthBytes_ = 0;     // extended length bytes still to read
  uint64_t remaining_ = 0;  // payload bytes still to skip
  int maskBytes_ = 0;
  Clock::time_point openSince_{};
};

}  // namespace tarn::server

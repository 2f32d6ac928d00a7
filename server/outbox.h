// The frames waiting to be written to one connection, with their WebSocket headers. They go out
// together: one gather write takes as many as are queued. A frame with a key (whose status it
// tells) replaces the unsent one of the same key, so that a reader that falls behind is given
// the latest of each instead of every one, and such frames count against no queue limit: there
// are only as many as keys.
#pragma once

#include <boost/asio/buffer.hpp>
#include <chrono>
#include <cstddef>
#include <vector>

#include "peer.h"

namespace tarn::server {

class Outbox {
 public:
  // Opcode 0: bytes sent as they are (the answer to the upgrade).
  void Push(Frame payload, unsigned opcode, Clock::time_point relayStart = {}, Frame key = {});

  bool Empty() const { return first_ == frames_.size(); }
  // Queued frames without a key.
  std::size_t Counted() const { return counted_; }

  // The buffers of the next write: what is left of the first frame, then whole frames.
  void Gather(std::vector<boost::asio::const_buffer>& out, std::size_t maxFrames) const;

  // Takes away what a write took; finished(isFrame, relayStart) for each frame (or the raw
  // bytes of opcode 0) written to its end.
  template <class Finished>
  void Written(std::size_t bytes, Finished&& finished);

  // Gives back the memory of an empty outbox.
  void Release();

 private:
  struct Pending {
    Frame payload;
    Frame key;
    Clock::time_point relayStart;
    unsigned char head[10];
    unsigned char headSize;
    std::size_t Size() const { return headSize + payload->size(); }
  };

  void PopFront();

  std::vector<Pending> frames_;
  std::size_t first_ = 0;    // frames before it are written
  std::size_t sent_ = 0;     // bytes of the first frame already written
  std::size_t counted_ = 0;  // frames without a key
};

template <class Finished>
void Outbox::Written(std::size_t bytes, Finished&& finished) {
  while (bytes > 0 && !Empty()) {
    const Pending& front = frames_[first_];
    const std::size_t rest = front.Size() - sent_;
    if (bytes < rest) {
      sent_ += bytes;
      return;
    }
    bytes -= rest;
    finished(front.headSize > 0, front.relayStart);
    PopFront();
  }
}

}  // namespace tarn::server

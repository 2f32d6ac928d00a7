/*
 * Queues outgoing frames in a vector and hands out their unsent bytes as buffers. Push appends at
 * the back, Gather lists what is left from first_ on, and PopFront retires a frame once its last
 * byte is written. Written frames stay in front of first_ until a cleanup.
 */
#include "outbox.h"

#include "ws_reader.h"

namespace tarn::server {

void Outbox::Push(Frame payload, unsigned opcode, Clock::time_point relayStart, Frame key) {
  if (key) {
    // The first frame may be half written already: it stays.
    for (std::size_t i = first_ + (sent_ > 0 ? 1 : 0); i < frames_.size(); ++i) {
      // Only a keyed frame is removed here, so counted_ stays right.
      if (frames_[i].key && *frames_[i].key == *key) {
        frames_.erase(frames_.begin() + std::ptrdiff_t(i));
        break;
      }
    }
  } else {
    ++counted_;
  }
  Pending& pending = frames_.emplace_back();
  pending.headSize =
      opcode ? static_cast<unsigned char>(WriteFrameHeader(pending.head, opcode, payload->size()))
             : 0;
  pending.payload = std::move(payload);
  pending.key = std::move(key);
  pending.relayStart = relayStart;
}

// With a 2-byte header, 100 bytes of payload and sent_ at 50, the header is skipped and 52 bytes
// from payload offset 48 remain. The buffers point into frames_, so a Push may invalidate them.
void Outbox::Gather(std::vector<boost::asio::const_buffer>& out, std::size_t maxFrames) const {
  std::size_t skip = sent_;
  for (std::size_t i = first_; i < frames_.size() && i - first_ < maxFrames; ++i) {
    const Pending& pending = frames_[i];
    if (skip < pending.headSize) out.emplace_back(pending.head + skip, pending.headSize - skip);
    const std::size_t intoPayload = skip > pending.headSize ? skip - pending.headSize : 0;
    if (intoPayload < pending.payload->size())
      out.emplace_back(pending.payload->data() + intoPayload,
                       pending.payload->size() - intoPayload);
    skip = 0;
  }
}

void Outbox::PopFront() {
  Pending& front = frames_[first_];
  if (!front.key) --counted_;
  front.payload.reset();
  front.key.reset();
  sent_ = 0;
  if (++first_ == frames_.size()) {
    frames_.clear();
    first_ = 0;
  } else if (first_ >= 32 && 2 * first_ >= frames_.size()) {
    // A reader always a little behind never empties it: the written frames go now and then.
    frames_.erase(frames_.begin(), frames_.begin() + std::ptrdiff_t(first_));
    first_ = 0;
  }
}

void Outbox::Release() {
  // Clearing a vector keeps its capacity; the swap frees it.
  if (Empty()) std::vector<Pending>().swap(frames_);
}

}  // namespace tarn::server

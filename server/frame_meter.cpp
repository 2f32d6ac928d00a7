/*
 * Walks the bytes of a WebSocket stream as a state machine that keeps its place between calls, so
 * a frame may be split anywhere. Feed consumes one part at a time, and Settle then skips parts
 * that are empty and closes a frame with no payload left.
 */
#include "frame_meter.h"

#include <algorithm>

namespace tarn::server {

void FrameMeter::Settle() {
  if (part_ == Part::Length && lengthBytes_ == 0) {
    part_ = Part::Mask;
    maskBytes_ = masked_ ? 4 : 0;
  }
  if (part_ == Part::Mask && maskBytes_ == 0) part_ = Part::Payload;
  if (part_ != Part::Payload || remaining_ > 0) return;
  // The frame is done. Control frames may come between the fragments of a message.
  if (!control_) inMessage_ = !fin_;
  part_ = Part::First;
  // A control frame between fragments leaves inMessage_ set, so the message keeps its first start
  // time.
  if (!inMessage_) openSince_ = {};
}

std::size_t FrameMeter::Feed(const unsigned char* data, std::size_t size, Clock::time_point now) {
  std::size_t begun = 0;
  const unsigned char* const end = data + size;
  while (data < end) {
    switch (part_) {
      case Part::First:
        ++begun;
        if (openSince_ == Clock::time_point{}) openSince_ = now;
        fin_ = (*data & 0x80) != 0;
        control_ = (*data & 0x08) != 0;  // opcodes 8 and above
        ++data;
        part_ = Part::Second;
        break;
      case Part::Second: {
        const unsigned length = *data & 0x7f;
        masked_ = (*data & 0x80) != 0;
        lengthBytes_ = length == 126 ? 2 : length == 127 ? 8 : 0;
        remaining_ = lengthBytes_ ? 0 : length;
        ++data;
        part_ = Part::Length;
        Settle();
        break;
      }
      case Part::Length:
        // The high byte comes first: 0x01 then 0x00 gives 256.
        remaining_ = (remaining_ << 8) | *data++;
        --lengthBytes_;
        Settle();
        break;
      case Part::Mask:
        ++data;
        --maskBytes_;
        Settle();
        break;
      case Part::Payload: {
        const auto skip = std::min<uint64_t>(remaining_, uint64_t(end - data));
        data += skip;
        remaining_ -= skip;
        Settle();
        break;
      }
    }
  }
  return begun;
}

}  // namespace tarn::server

/*
 * Turns client bytes into messages with a state machine: header bytes are taken one at a time and
 * payloads in runs, while part_ and the counters carry a half-read frame over to the next call. A
 * length is checked before any of its payload is stored, so a refused frame takes no buffer.
 * Control frames gather apart from messages because a ping may come between two fragments. The
 * frame header for the sending side and the UTF-8 check stand at the end.
 */
#include "ws_reader.h"

#include <algorithm>

#include "identity/identity.h"

namespace tarn::server {
namespace {

bool IsControl(unsigned opcode) {
  return opcode >= WsReader::kClose;
}

}  // namespace

WsReader::Fault WsReader::Feed(unsigned char* data, std::size_t size, Clock::time_point now,
                               Sink& sink) {
  unsigned char* const end = data + size;
  Fault fault = Fault::None;
  while (data < end && fault == Fault::None) {
    switch (part_) {
      case Part::First:
        fault = BeginFrame(*data++, now, sink);
        break;
      case Part::Second:
        fault = ReadLength(*data++);
        break;
      case Part::Length:
        // The length comes high byte first: bytes 1 and 44 make 1 * 256 + 44 = 300.
        length_ = (length_ << 8) | *data++;
        if (--lengthBytes_ == 0) fault = CheckLength();
        break;
      case Part::Mask:
        mask_[maskBytes_++] = *data++;
        if (maskBytes_ < 4) break;
        part_ = Part::Payload;
        // An empty payload must end here, or the frame would stay open until a byte of the next
        // one came.
        if (length_ == 0) fault = EndFrame({}, sink);
        break;
      case Part::Payload: {
        const auto take = std::size_t(std::min<uint64_t>(length_ - done_, uint64_t(end - data)));
        const bool control = IsControl(opcode_);
        // A continuation is gathered even when it is whole, since EndFrame takes the joined
        // message from message_.
        if (done_ == 0 && take == length_ && (control || (fin_ && opcode_ != kContinuation))) {
          Unmask(data, take);
          done_ = take;
          data += take;
          fault = EndFrame({reinterpret_cast<const char*>(data - take), take}, sink);
          break;
        }
        std::string& into = control ? control_ : message_;
        const std::size_t at = into.size();
        into.append(reinterpret_cast<const char*>(data), take);
        // Unmask counts from done_, so done_ moves only afterwards. The address is taken after the
        // append, which may move the string.
        Unmask(reinterpret_cast<unsigned char*>(into.data()) + at, take);
        done_ += take;
        data += take;
        if (done_ == length_) fault = EndFrame(into, sink);
        break;
      }
    }
  }
  return fault;
}

WsReader::Fault WsReader::BeginFrame(unsigned char first, Clock::time_point now, Sink& sink) {
  // The sink is asked first, so that it still counts frames once delivery has stopped; a single
  // false stops it for good.
  delivering_ = sink.OnFrameBegun() && delivering_;
  if (openSince_ == Clock::time_point{}) openSince_ = now;
  fin_ = (first & 0x80) != 0;
  opcode_ = first & 0x0f;
  part_ = Part::Second;
  if ((first & 0x70) != 0) return Fault::Protocol;  // no extension was agreed
  if (IsControl(opcode_)) {
    if (!fin_ || (opcode_ != kClose && opcode_ != kPing && opcode_ != kPong))
      return Fault::Protocol;
    return Fault::None;
  }
  if (opcode_ == kContinuation) return messageOpcode_ ? Fault::None : Fault::Protocol;
  if (opcode_ != kText && opcode_ != kBinary) return Fault::Protocol;
  if (messageOpcode_) return Fault::Protocol;  // a new message inside a fragmented one
  messageOpcode_ = opcode_;
  return Fault::None;
}

WsReader::Fault WsReader::ReadLength(unsigned char second) {
  if ((second & 0x80) == 0) return Fault::Protocol;  // a client masks every frame
  const unsigned length = second & 0x7f;
  lengthBytes_ = length == 126 ? 2 : length == 127 ? 8 : 0;
  length_ = lengthBytes_ ? 0 : length;
  if (lengthBytes_) {
    part_ = Part::Length;
    return Fault::None;
  }
  return CheckLength();
}

WsReader::Fault WsReader::CheckLength() {
  // Control frames have their own limit of 125 bytes. For the others, the first test keeps a huge
  // 64-bit length from wrapping the sum.
  if (IsControl(opcode_)) {
    if (length_ > 125) return Fault::Protocol;
  } else if (length_ > maxMessage_ || message_.size() + length_ > maxMessage_) {
    return Fault::TooBig;
  }
  part_ = Part::Mask;
  maskBytes_ = 0;
  done_ = 0;
  return Fault::None;
}

WsReader::Fault WsReader::EndFrame(std::string_view payload, Sink& sink) {
  part_ = Part::First;
  if (IsControl(opcode_)) {
    if (opcode_ == kClose && payload.size() == 1) return Fault::Protocol;
    if (delivering_)
      sink.OnMessage(opcode_ == kClose  ? Kind::Close
                     : opcode_ == kPing ? Kind::Ping
                                        : Kind::Pong,
                     payload);
    control_.clear();
    // A ping between fragments must not restart the clock of the message still open.
    if (!messageOpcode_) openSince_ = {};
    return Fault::None;
  }
  if (!fin_) return Fault::None;  // a fragment: the message goes on
  // The last fragment ends the message gathered so far.
  if (opcode_ == kContinuation) payload = message_;
  const bool text = messageOpcode_ == kText;
  messageOpcode_ = 0;
  openSince_ = {};
  // Text is checked only when joined, as a character may be split between two fragments.
  if (text && !IsUtf8(payload)) return Fault::BadText;
  if (delivering_) sink.OnMessage(text ? Kind::Text : Kind::Binary, payload);
  // Cleared only after the call, because payload may be a view of this buffer.
  message_.clear();
  return Fault::None;
}

void WsReader::Unmask(unsigned char* data, std::size_t size) {
  // The mask runs on across reads: with 5 bytes done, the next one takes mask_[1].
  const std::size_t offset = std::size_t(done_);
  for (std::size_t i = 0; i < size; ++i) data[i] ^= mask_[(offset + i) & 3];
}

void WsReader::Release() {
  // clear() may keep the capacity, so a swap drops it; a buffer holding part of a message stays.
  if (message_.empty()) std::string().swap(message_);
  if (control_.empty()) std::string().swap(control_);
}

// out needs room for up to 10 bytes. A payload of 300 gives 126, 1, 44 after the first byte, where
// 0x80 marks a final frame.
std::size_t WriteFrameHeader(unsigned char* out, unsigned opcode, std::size_t payload) {
  out[0] = static_cast<unsigned char>(0x80 | opcode);
  if (payload < 126) {
    out[1] = static_cast<unsigned char>(payload);
    return 2;
  }
  if (payload < 65536) {
    out[1] = 126;
    out[2] = static_cast<unsigned char>(payload >> 8);
    out[3] = static_cast<unsigned char>(payload);
    return 4;
  }
  out[1] = 127;
  for (int i = 0; i < 8; ++i)
    out[2 + i] = static_cast<unsigned char>(uint64_t(payload) >> (56 - 8 * i));
  return 10;
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    if (static_cast<unsigned char>(text.front()) < 0x80) {
      text.remove_prefix(1);
      continue;
    }
    char32_t c;
    const std::size_t n = identity::DecodeOne(text, c);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

}  // namespace tarn::server

// libFuzzer target for the message decoders: any bytes are decoded on both paths in both
// directions without a crash, and whatever decodes re-encodes to a frame that decodes to the
// same text again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/net/protocol/codec.h"

namespace {

using namespace tarn::net::protocol;

template <class Variant>
void Check(std::string_view frame) {
  const auto decoded = Decode<Variant>(frame);
  if (!decoded.message) {
    if (decoded.error == ErrorCode::Invalid) std::abort();  // a refusal always says why
    return;
  }
  const std::string once = Encode(*decoded.message);
  const auto again = Decode<Variant>(once);
  if (!again.message || Encode(*again.message) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  Check<GameRequest>(frame);
  Check<GameEvent>(frame);
  Check<ChatRequest>(frame);
  Check<ChatEvent>(frame);
  return 0;
}

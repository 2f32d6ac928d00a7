// libFuzzer target for the message decoders: any bytes are decoded on both paths in both
// directions without a crash, whatever decodes re-encodes to a frame that decodes to the same
// text again, and the relayed call's scanner reads nothing the JSON parser would read otherwise.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/net/protocol/codec.h"
#include "runtime/net/protocol/rpc_scanner.h"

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

// Whatever the relayed call's scanner takes, the JSON parser reads the same.
void CheckScanner(std::string_view frame) {
  const auto scanned = ScanRpc(frame);
  if (!scanned || frame.size() > kMaxFrameBytes) return;
  const auto parsed = DecodeJson<GameRequest>(frame);
  if (!parsed.message || !std::holds_alternative<Rpc>(*parsed.message)) std::abort();
  const Rpc& rpc = std::get<Rpc>(*parsed.message);
  if (rpc.view != scanned->view || rpc.method != scanned->method || rpc.args != scanned->args ||
      Encode(*parsed.message) != Encode(GameRequest(*scanned)))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  CheckScanner(frame);
  Check<GameRequest>(frame);
  Check<GameEvent>(frame);
  Check<ChatRequest>(frame);
  Check<ChatEvent>(frame);
  return 0;
}

// libFuzzer target for the server's WebSocket reader: the first bytes choose where the stream is
// cut into reads, the rest is what a client sends. However it is cut, the reader hands over the
// same messages and control frames and stops at the same fault as when it reads it whole, and
// never a message larger than its limit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ws_reader.h"

namespace {

using tarn::server::WsReader;

constexpr std::size_t kMaxMessage = 512;

struct Seen final : WsReader::Sink {
  std::vector<std::pair<WsReader::Kind, std::string>> messages;
  bool OnFrameBegun() override { return true; }
  void OnMessage(WsReader::Kind kind, std::string_view payload) override {
    if (payload.size() > kMaxMessage) std::abort();
    messages.emplace_back(kind, std::string(payload));
  }
};

// Feeds the stream in the pieces the cuts give, stopping at the first fault.
WsReader::Fault Read(std::string stream, const std::vector<std::size_t>& cuts, Seen& seen) {
  WsReader reader(kMaxMessage);
  const auto now = WsReader::Clock::now();
  std::size_t at = 0;
  for (std::size_t i = 0; at < stream.size(); ++i) {
    const std::size_t piece = i < cuts.size() ? cuts[i] : stream.size() - at;
    const std::size_t size = std::min(piece, stream.size() - at);
    auto* data = reinterpret_cast<unsigned char*>(stream.data()) + at;
    if (const auto fault = reader.Feed(data, size, now, seen); fault != WsReader::Fault::None)
      return fault;
    at += size;
    if (i % 3 == 2) reader.Release();
  }
  return WsReader::Fault::None;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::size_t cutCount = data[0] % 8;
  if (size < 1 + cutCount) return 0;
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < cutCount; ++i) cuts.push_back(1 + data[1 + i] % 64);
  const std::string stream(reinterpret_cast<const char*>(data) + 1 + cutCount, size - 1 - cutCount);
  Seen whole, pieces;
  const auto wholeFault = Read(stream, {}, whole);
  const auto piecesFault = Read(stream, cuts, pieces);
  if (wholeFault != piecesFault || whole.messages != pieces.messages) std::abort();
  return 0;
}

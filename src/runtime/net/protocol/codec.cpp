/*
 * Decodes text frames into one of a variant's message types and encodes RPC calls by hand. Decode
 * tries a quick scan for game requests and otherwise falls back to DecodeJson, which checks size,
 * syntax and tag before DecodeAs picks the type. Failures come back as an error code with a detail
 * text.
 */
#include "runtime/net/protocol/codec.h"

#include <type_traits>

#include "runtime/net/protocol/rpc_scanner.h"

namespace tarn::net::protocol {
namespace {

template <class Variant, std::size_t I = 0>
bool DecodeAs(std::string_view type, const Json& j, Decoded<Variant>& out) {
  if constexpr (I == std::variant_size_v<Variant>) {
    out.error = ErrorCode::UnknownType;
    // The tag comes from the peer, so at most 40 bytes of it are echoed.
    out.detail = "no message type " + std::string(type.substr(0, 40));
    return false;
  } else {
    using M = std::variant_alternative_t<I, Variant>;
    if (type != M::kType) return DecodeAs<Variant, I + 1>(type, j, out);
    M message;
    if (!from_json(j, message, out.detail)) {
      out.error = ErrorCode::BadMessage;
      return false;
    }
    out.message.emplace(std::move(message));
    return true;
  }
}

}  // namespace

template <class Variant>
Decoded<Variant> DecodeJson(std::string_view frame) {
  Decoded<Variant> out;
  // Checked before parsing, so an oversized frame costs no parse.
  if (frame.size() > kMaxFrameBytes) {
    out.error = ErrorCode::TooLarge;
    out.detail = "frame of " + std::to_string(frame.size()) + " bytes";
    return out;
  }
  const Json j = Json::parse(frame, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    out.error = ErrorCode::BadJson;
    out.detail = "not a JSON object";
    return out;
  }
  auto type = j.find("t");
  if (type == j.end() || !type->is_string()) {
    out.error = ErrorCode::BadMessage;
    out.detail = "t must be a string";
    return out;
  }
  DecodeAs<Variant>(type->get_ref<const std::string&>(), j, out);
  return out;
}

std::string Encode(const RpcCall& call) {
  const auto text = [](const Json& j) {
    // The replace handler swaps invalid UTF-8 for U+FFFD; the default one would throw.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  // Keys in the generic encoder's (sorted) order.
  std::string out = R"({"args":)";
  out += text(call.args);
  out += R"(,"method":)";
  out += text(call.method);
  out += R"(,"sender":)";
  out += std::to_string(call.sender);
  out += R"(,"t":")";
  out += RpcCall::kType;
  out += R"(","view":)";
  out += std::to_string(call.view);
  out += '}';
  return out;
}

template <class Variant>
Decoded<Variant> Decode(std::string_view frame) {
  if constexpr (std::is_same_v<Variant, GameRequest>) {
    if (frame.size() <= kMaxFrameBytes) {
      // A scan without a result is no error: the frame goes on to DecodeJson, which decides.
      if (auto rpc = ScanRpc(frame)) {
        Decoded<Variant> out;
        out.message.emplace(std::move(*rpc));
        return out;
      }
    }
  }
  return DecodeJson<Variant>(frame);
}

// The template bodies live in this file, so a new variant needs its own lines here to link.
template Decoded<GameRequest> DecodeJson<GameRequest>(std::string_view);
template Decoded<GameEvent> DecodeJson<GameEvent>(std::string_view);
template Decoded<ChatRequest> DecodeJson<ChatRequest>(std::string_view);
template Decoded<ChatEvent> DecodeJson<ChatEvent>(std::string_view);
template Decoded<GameRequest> Decode<GameRequest>(std::string_view);
template Decoded<GameEvent> Decode<GameEvent>(std::string_view);
template Decoded<ChatRequest> Decode<ChatRequest>(std::string_view);
template Decoded<ChatEvent> Decode<ChatEvent>(std::string_view);

}  // namespace tarn::net::protocol

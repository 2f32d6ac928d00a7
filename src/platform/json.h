// JSON values for the game: nlohmann::json, read without exceptions reaching game code.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tarn {

using Json = nlohmann::json;

// A parse failure is "no document".
inline std::optional<Json> ParseJson(std::string_view text) {
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace tarn

// What a player's typed name must be: present, at least three characters, and free of the
// friends list's separator (a "," in a name would make the player's id come back from a
// friend's stored list as two ids).
#pragma once

#include <cstddef>
#include <string_view>

namespace tarn {

struct NameRules {
  static constexpr size_t kMinLength = 3;
  static constexpr std::string_view kSeparatorMessage = "Name cannot contain a comma!";

  // In characters, not bytes.
  static size_t Length(std::string_view name);
  static bool HoldsSeparator(std::string_view name) {
    return name.find(',') != std::string_view::npos;
  }
};

}  // namespace tarn

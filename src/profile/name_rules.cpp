/*
 * Counts UTF-8 characters by skipping continuation bytes, so "Zoë" counts as three, not four.
 */
#include "profile/name_rules.h"

#include <algorithm>

namespace tarn {

size_t NameRules::Length(std::string_view name) {
  return static_cast<size_t>(
      std::count_if(name.begin(), name.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace tarn

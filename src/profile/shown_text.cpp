/*
 * Filters UTF-8 text in one pass from the front. Each step decodes one character, copies its bytes
 * unless Hidden finds it in the kHidden ranges, and goes on until the input or the character
 * allowance runs out.
 */
#include "profile/shown_text.h"

#include <array>
#include <cstdint>
#include <utility>

#include "identity/identity.h"

namespace tarn {
namespace {

// Unicode's control (Cc), format (Cf), line and paragraph separator characters (surrogates are
// no UTF-8 character at all).
constexpr std::array<std::pair<char32_t, char32_t>, 23> kHidden = {{
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
}};

bool Hidden(char32_t c) {
  for (const auto& [first, last] : kHidden)
    if (c >= first && c <= last) return true;
  return false;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string shown;
  size_t chars = 0;
  while (!text.empty() && chars < kShownTextMaxChars) {
    char32_t c = 0;
    const size_t length = identity::DecodeOne(text, c);
    if (length == 0) {
      // Nothing could be decoded here; skipping a single byte keeps the loop moving and lets it
      // resume at the next valid character.
      text.remove_prefix(1);
      continue;
    }
    if (!Hidden(c)) {
      shown.append(text.substr(0, length));
      // Dropped characters do not count, so 40 hidden ones before a name leave it its full room.
      ++chars;
    }
    text.remove_prefix(length);
  }
  return shown;
}

}  // namespace tarn

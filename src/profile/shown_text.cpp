#include "profile/shown_text.h"

#include <array>
#include <cstdint>
#include <utility>

namespace tarn {
namespace {

// Unicode's control (Cc), format (Cf), line and paragraph separator characters.
constexpr std::array<std::pair<char32_t, char32_t>, 24> kHidden = {{
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xD800, 0xDFFF},
}};

bool Hidden(char32_t c) {
  for (const auto& [first, last] : kHidden)
    if (c >= first && c <= last) return true;
  return false;
}

// The length of the well-formed UTF-8 sequence at the start of text and its character; 0 when
// the first byte starts none (a stray, overlong or out-of-range sequence).
size_t Decode(std::string_view text, char32_t& c) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  const size_t length = lead < 0x80   ? 1
                        : lead < 0xC2 ? 0
                        : lead < 0xE0 ? 2
                        : lead < 0xF0 ? 3
                        : lead < 0xF5 ? 4
                                      : 0;
  if (length == 0 || length > text.size()) return 0;
  c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kShortest[length] || c > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string shown;
  size_t chars = 0;
  while (!text.empty() && chars < kShownTextMaxChars) {
    char32_t c = 0;
    const size_t length = Decode(text, c);
    if (length == 0) {
      text.remove_prefix(1);
      continue;
    }
    if (!Hidden(c)) {
      shown.append(text.substr(0, length));
      ++chars;
    }
    text.remove_prefix(length);
  }
  return shown;
}

}  // namespace tarn

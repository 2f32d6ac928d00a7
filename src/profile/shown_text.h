// Text that came from the network (another player's name or id), made fit for a label: control,
// format, direction and line-separator characters are dropped, since they would reorder, hide or
// break what the label shows, and so are bytes that are not UTF-8; the rest is cut to a length a
// label can show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

// In characters, not bytes: room for an id, which is a name and six digits.
inline constexpr size_t kShownTextMaxChars = 32;

std::string ShownText(std::string_view text);

}  // namespace tarn

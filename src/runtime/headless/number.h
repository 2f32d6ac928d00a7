// Numbers written by people (script lines, command-line options): read without exceptions, a
// fault comes back as its reason, and numbers are written back for messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::headless {

// A whole number from lo to hi; nullopt with the reason in error ("not a number", "not a whole
// number", "junk after the number", "out of range (lo to hi)").
std::optional<int64_t> ParseWhole(std::string_view text, int64_t lo, int64_t hi,
                                  std::string& error);

// A decimal number from lo to hi (no infinity, no NaN); nullopt with the reason in error.
std::optional<double> ParseDecimal(std::string_view text, double lo, double hi, std::string& error);

// A value for a message: three significant digits, one decimal from 1000 on.
std::string FormatNumber(float value);

}  // namespace tarn::headless

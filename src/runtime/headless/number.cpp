/*
 * Turns text into range-checked numbers and numbers back into short text. Both parsers drop a
 * leading plus, run from_chars, and then test for no number, leftover text and range in that
 * order, so the first fault found is the one reported.
 */
#include "runtime/headless/number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace tarn::headless {
namespace {

// from_chars reads no leading plus; people write one.
std::string_view WithoutPlus(std::string_view text) {
  // A plus before another sign is kept so that from_chars refuses "+-5" instead of reading -5. A
  // lone "+" is kept and fails too.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

// A bound as people write it: whole ones in full, others in three significant digits.
std::string Bound(double v) {
  char buffer[32];
  // 20000 prints in full, where "%.3g" would give 2e+04. The limit keeps the digits well within
  // the buffer.
  const bool whole = std::trunc(v) == v && std::fabs(v) < 1e15;
  std::snprintf(buffer, sizeof buffer, whole ? "%.0f" : "%.3g", v);
  return buffer;
}

std::string OutOfRange(const std::string& lo, const std::string& hi) {
  return "out of range (" + lo + " to " + hi + ")";
}

}  // namespace

std::optional<int64_t> ParseWhole(std::string_view text, int64_t lo, int64_t hi,
                                  std::string& error) {
  text = WithoutPlus(text);
  const char* end = text.data() + text.size();
  int64_t value = 0;
  const auto [stop, fault] = std::from_chars(text.data(), end, value);
  if (fault == std::errc::invalid_argument) {
    error = "not a number";
    return std::nullopt;
  }
  // On overflow from_chars still moves past all the digits, so an oversized number with trailing
  // text is reported as junk.
  if (stop != end) {
    const bool decimal = *stop == '.' || *stop == 'e' || *stop == 'E';
    error = decimal ? "not a whole number" : "junk after the number";
    return std::nullopt;
  }
  if (fault == std::errc::result_out_of_range || value < lo || value > hi) {
    error = OutOfRange(std::to_string(lo), std::to_string(hi));
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseDecimal(std::string_view text, double lo, double hi,
                                   std::string& error) {
  text = WithoutPlus(text);
  const char* end = text.data() + text.size();
  double value = 0;
  const auto [stop, fault] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // from_chars accepts "inf" and "nan". NaN must be caught here, because both range comparisons
  // below are false for it.
  if (fault == std::errc::invalid_argument || (fault == std::errc() && !std::isfinite(value))) {
    error = "not a number";
    return std::nullopt;
  }
  if (stop != end) {
    error = "junk after the number";
    return std::nullopt;
  }
  if (fault == std::errc::result_out_of_range || value < lo || value > hi) {
    error = OutOfRange(Bound(lo), Bound(hi));
    return std::nullopt;
  }
  return value;
}

std::string FormatNumber(float value) {
  char buffer[32];
  const auto v = static_cast<double>(value);
  std::snprintf(buffer, sizeof buffer, std::fabs(v) >= 1000 ? "%.1f" : "%.3g", v);
  return buffer;
}

}  // namespace tarn::headless

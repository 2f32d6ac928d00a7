// Prints floating-point to_chars / from_chars and the range algorithms on a table of cases. Built
// natively and for the browser (with src/runtime/web/compat/), the two outputs must be equal.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Gives words, not numbers, because error codes have different values on different platforms and
// the two outputs must match.
const char* Name(std::errc e) {
  if (e == std::errc()) return "ok";
  if (e == std::errc::invalid_argument) return "invalid";
  if (e == std::errc::result_out_of_range) return "range";
  return "other";
}

// to_chars writes no closing zero, so the length is passed to printf. The shortest form of a
// double has at most 24 characters, well within the 64.
template <class T>
void Write(T value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  std::printf("%.*s\n", static_cast<int>(result.ptr - text), text);
}

template <class T>
void Read(const char* text) {
  // A mark to show whether from_chars wrote anything: "abc" must print "invalid", 0 characters
  // used and -7 still in place.
  T value = -7;
  const auto result = std::from_chars(text, text + std::strlen(text), value);
  // Prints how far the parser got, not a pointer: "1.5junk" stops after 3.
  std::printf("[%s] %s %d %.17g\n", text, Name(result.ec), static_cast<int>(result.ptr - text),
              static_cast<double>(value));
}

}  // namespace

int main() {
  for (double d :
       {0.0, -0.0, 1.0, 100.0, 1e6, 1e21, 1e22, 123456789012345680000.0, 0.1, 1.0 / 3, 2.5e-8, 1e-7,
        5e-324, 1.7976931348623157e308, 12345.678, -0.001, std::numeric_limits<double>::infinity()})
    Write(d);
  for (float f : {0.5f, 0.1f, 100.0f, 1e6f, 3.4028235e38f, 1.17549435e-38f, 0.3f, 16777216.0f,
                  -2.75f, 1e-10f})
    Write(f);
  for (const char* text :
       {"1.5", "-2", "+1", " 1", "1e400", "1e-400", "abc", "0x10", "-0x1p3", "inf", "-infinity",
        ".5", "5.", "1.5junk", "", "-", "1e", "1e+", "0.1e-2x"}) {
    Read<double>(text);
    Read<float>(text);
  }
  // Too large for a float but not for a double, so it is read as a float only.
  Read<float>("1e39");
  const std::string word = "Goat-white";
  // Should print "1 1 0": no spaces, one hyphen, and 3 is greater than 2.
  std::printf("%d %d %d\n", std::ranges::all_of(word, [](char c) { return c != ' '; }),
              std::ranges::any_of(word, [](char c) { return c == '-'; }),
              std::ranges::none_of(std::vector<int>{1, 2, 3}, [](int n) { return n > 2; }));
}

/*
 * Checks names, builds ids from them and reduces ids to keys for comparison. UTF-8 text goes
 * through DecodeOne into code points, which CheckName judges against kLetters. MakeId joins a name
 * without its spaces to a number; WithNumber, IsValidId and IdKey find that number again by
 * cutting kIdDigits bytes off the end. IdKey folds case and look-alike letters, so ids that are
 * drawn alike can share a key. No state is kept between calls.
 */
#include "identity/identity.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarn::identity {
namespace {

// Letters of different alphabets may not share a name: that is how look-alikes are made.
enum class Script : uint8_t {
  Digit,
  Latin,
  Greek,
  Cyrillic,
  Armenian,
  Hebrew,
  Arabic,
  Devanagari,
  Thai,
  Cjk,
  Hangul
};

struct Kind {
  Script script;
  bool mark;  // a vowel sign or the like: it only follows a letter of its own alphabet
};

// Both ends belong to the range, so a single letter has first equal to last.
struct Range {
  char32_t first, last;
  Script script;
  bool mark = false;
};

// The letters a name may hold. Everything else (punctuation, symbols, controls, format and
// zero-width characters, bidi controls, separators) is refused.
constexpr Range kLetters[] = {
    {U'0', U'9', Script::Digit},        {U'A', U'Z', Script::Latin},
    {U'a', U'z', Script::Latin},        {0xC0, 0xD6, Script::Latin},
    {0xD8, 0xF6, Script::Latin},        {0xF8, 0x24F, Script::Latin},
    {0x1E00, 0x1EFF, Script::Latin},    {0x386, 0x386, Script::Greek},
    {0x388, 0x38A, Script::Greek},      {0x38C, 0x38C, Script::Greek},
    {0x38E, 0x3A1, Script::Greek},      {0x3A3, 0x3CE, Script::Greek},
    {0x400, 0x481, Script::Cyrillic},   {0x48A, 0x52F, Script::Cyrillic},
    {0x531, 0x556, Script::Armenian},   {0x561, 0x587, Script::Armenian},
    {0x5D0, 0x5EA, Script::Hebrew},     {0x620, 0x64A, Script::Arabic},
    {0x671, 0x6D3, Script::Arabic},     {0x900, 0x903, Script::Devanagari, true},
    {0x904, 0x939, Script::Devanagari}, {0x93A, 0x93C, Script::Devanagari, true},
    {0x93D, 0x93D, Script::Devanagari}, {0x93E, 0x94F, Script::Devanagari, true},
    {0x950, 0x950, Script::Devanagari}, {0x951, 0x957, Script::Devanagari, true},
    {0x958, 0x961, Script::Devanagari}, {0x962, 0x963, Script::Devanagari, true},
    {0x971, 0x97F, Script::Devanagari}, {0xE01, 0xE30, Script::Thai},
    {0xE31, 0xE31, Script::Thai, true}, {0xE32, 0xE33, Script::Thai},
    {0xE34, 0xE3A, Script::Thai, true}, {0xE40, 0xE46, Script::Thai},
    {0xE47, 0xE4E, Script::Thai, true}, {0x3041, 0x3096, Script::Cjk},
    {0x30A1, 0x30FA, Script::Cjk},      {0x30FC, 0x30FC, Script::Cjk},
    {0x3400, 0x4DBF, Script::Cjk},      {0x4E00, 0x9FFF, Script::Cjk},
    {0xAC00, 0xD7A3, Script::Hangul},
};

// No value means that the character is not allowed in a name at all.
std::optional<Kind> KindOf(char32_t c) {
  for (const Range& r : kLetters)
    if (c >= r.first && c <= r.last) return Kind{r.script, r.mark};
  return std::nullopt;
}

// The code points of text; each byte of a bad sequence gives U+FFFD, which no name holds.
std::vector<char32_t> Decode(std::string_view text) {
  std::vector<char32_t> out;
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t length = DecodeOne(text, c);
    out.push_back(length ? c : char32_t{0xFFFD});
    // After a bad byte only that byte is skipped, so decoding picks up again at the next valid
    // lead byte.
    text.remove_prefix(length ? length : 1);
  }
  return out;
}

// Appends c as one to four UTF-8 bytes, six bits in each byte after the first. For example, 0x3B1
// gives 0xC0 | 0x0E = 0xCE, then 0x80 | 0x31 = 0xB1.
void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Lower case for the alphabets that have it.
char32_t Folded(char32_t c) {
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if ((c >= 0x391 && c <= 0x3AB) || (c >= 0x410 && c <= 0x42F)) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x531 && c <= 0x556) return c + 0x30;
  if (c == 0x178) return 0xFF;
  // In these ranges a capital is odd and its small letter is the next code: 0x139 becomes 0x13A,
  // and 0x13A stays.
  const bool oddUpper =
      (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE);
  if (oddUpper) return c % 2 ? c + 1 : c;
  // Here the capital is the even one: 0x100 becomes 0x101, and 0x101 stays. 0x130 is left out
  // because its neighbour 0x131 is the dotless i, not its small letter.
  const bool evenUpper = (c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177) ||
                         (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) ||
                         (c >= 0x4D0 && c <= 0x52F) || (c >= 0x1E00 && c <= 0x1EFF);
  if (evenUpper) return c % 2 ? c : c + 1;
  return c;
}

struct LookAlike {
  char32_t c;
  char latin;
};

// Letters (after folding) and digits that are drawn like a Latin letter.
constexpr LookAlike kLookAlikes[] = {
    {U'0', 'o'},  {U'1', 'l'},  {0x131, 'i'}, {0x138, 'k'}, {0x3B1, 'a'}, {0x3B2, 'b'},
    {0x3B5, 'e'}, {0x3B6, 'z'}, {0x3B7, 'h'}, {0x3B9, 'i'}, {0x3BA, 'k'}, {0x3BC, 'm'},
    {0x3BD, 'n'}, {0x3BF, 'o'}, {0x3C1, 'p'}, {0x3C4, 't'}, {0x3C5, 'y'}, {0x3C7, 'x'},
    {0x430, 'a'}, {0x432, 'b'}, {0x435, 'e'}, {0x43A, 'k'}, {0x43C, 'm'}, {0x43D, 'h'},
    {0x43E, 'o'}, {0x440, 'p'}, {0x441, 'c'}, {0x442, 't'}, {0x443, 'y'}, {0x445, 'x'},
    {0x455, 's'}, {0x456, 'i'}, {0x458, 'j'}, {0x4BB, 'h'}, {0x4CF, 'l'}, {0x501, 'd'},
    {0x51B, 'q'}, {0x51D, 'w'}, {0x4C0, 'l'}, {0x570, 'h'}, {0x578, 'n'}, {0x57D, 'u'},
    {0x581, 'g'}, {0x585, 'o'},
};

char32_t Skeleton(char32_t c) {
  // Folding comes first because the table lists mostly small letters: Cyrillic 0x410 becomes
  // 0x430, then 'a'. No entry has a replacement letter as its own key, so running on through the
  // loop cannot replace a character twice.
  c = Folded(c);
  for (const LookAlike& l : kLookAlikes)
    if (l.c == c) c = char32_t(l.latin);
  // I, l, i and 1 are one stroke in many fonts. Reading too many letters as one costs little:
  // the second device only gets other digits.
  return c == U'i' ? U'l' : c;
}

bool IsBlank(char32_t c) {
  return c == U' ';
}

}  // namespace

// Reads the first code point of text and returns the bytes it took. On empty, cut-off or malformed
// input it returns 0 and leaves c untouched, so callers must test the result before using c.
std::size_t DecodeOne(std::string_view text, char32_t& c) {
  // The smallest code that needs each length, indexed by the number of extra bytes. The pair C0 80
  // decodes to 0, below 0x80, and is refused.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  // A continuation byte cannot start a character, and no lead byte from 0xF8 up is accepted.
  if (lead >= 0x80 && (lead < 0xC0 || lead >= 0xF8)) return 0;
  const std::size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : 3;
  if (extra >= text.size()) return 0;
  // The mask strips the length bits from the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
  // extra bytes. C3 A9 starts as 3, then becomes (3 << 6) | 0x29 = 0xE9.
  char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Over-long forms and surrogates would hide one character as another.
  if (code < kLeast[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  c = code;
  return extra + 1;
}

std::size_t Length(std::string_view text) {
  return Decode(text).size();
}

// Bad blanks and characters are reported as soon as they are met; length and mixed alphabets are
// judged after the loop. A name that is both too short and mixed therefore gives TooShort.
NameFault CheckName(std::string_view name) {
  if (name.empty()) return NameFault::Empty;
  const std::vector<char32_t> chars = Decode(name);
  std::size_t visible = 0;
  std::optional<Script> alphabet;
  bool mixed = false;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (IsBlank(c)) {
      // The test for i == 0 must come first, since chars[i - 1] does not exist there.
      if (i == 0 || i + 1 == chars.size() || IsBlank(chars[i - 1])) return NameFault::BadBlanks;
      continue;
    }
    const std::optional<Kind> kind = KindOf(c);
    if (!kind) return NameFault::BadCharacter;
    if (kind->mark) {
      const std::optional<Kind> before = i > 0 ? KindOf(chars[i - 1]) : std::nullopt;
      // Comparing only the script lets several marks follow one letter, as each finds its own
      // script before it. A mark after a blank, a digit or at the start is refused.
      if (!before || before->script != kind->script) return NameFault::BadCharacter;
    }
    ++visible;
    // Digits count as visible but belong to no alphabet, so they go with letters of any script.
    if (kind->script == Script::Digit) continue;
    if (alphabet && *alphabet != kind->script) mixed = true;
    alphabet = kind->script;
  }
  // The minimum leaves blanks out, while the maximum below counts every code point, blanks and
  // marks included.
  if (visible < kMinNameLength) return NameFault::TooShort;
  if (chars.size() > kMaxNameLength) return NameFault::TooLong;
  if (mixed) return NameFault::MixedScripts;
  return NameFault::None;
}

std::string_view Message(NameFault fault) {
  switch (fault) {
    case NameFault::None:
      return "";
    case NameFault::Empty:
      return "Please enter a name!";
    case NameFault::TooShort:
      return "Name must be more than 3 characters!";
    case NameFault::TooLong:
      return "Name must be 20 characters or fewer!";
    case NameFault::BadCharacter:
      return "Name can hold only letters, digits and spaces!";
    case NameFault::BadBlanks:
      return "Spaces go only between words, one at a time!";
    case NameFault::MixedScripts:
      return "Name must use the letters of one alphabet!";
  }
  return "";
}

// The number is not padded, so it must itself print as exactly kIdDigits digits for the functions
// below to split the id correctly.
std::string MakeId(std::string_view name, int number) {
  std::string id;
  // Going byte by byte cannot split a letter, because every byte of a longer UTF-8 sequence is
  // 0x80 or more and never equals a space.
  for (char c : name)
    if (c != ' ') id += c;
  return id + std::to_string(number);
}

// Expects an id that already ends in its number: the old digits are cut off by count, without
// being looked at.
std::string WithNumber(std::string_view id, int number) {
  return std::string(id.substr(0, id.size() - kIdDigits)) + std::to_string(number);
}

bool IsValidId(std::string_view id) {
  // An id that is all number has no name and fails here, which also keeps the subtractions below
  // from wrapping.
  if (id.size() <= kIdDigits || id.size() > kMaxIdBytes) return false;
  const std::string_view digits = id.substr(id.size() - kIdDigits);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const std::string_view name = id.substr(0, id.size() - kIdDigits);
  // CheckName accepts single spaces between words, but MakeId drops them, so an id that holds one
  // is refused separately.
  return name.find(' ') == std::string_view::npos && CheckName(name) == NameFault::None;
}

// Only the name part is folded; the number is copied as it is, so a 1 in it does not turn into l.
// A name part "B0b1" becomes "bobl". With fewer than kIdDigits bytes, std::min makes the name part
// empty and the whole text is kept unchanged.
std::string IdKey(std::string_view id) {
  std::string key;
  for (char32_t c : Decode(id.substr(0, id.size() - std::min(id.size(), kIdDigits))))
    Encode(Skeleton(c), key);
  return key + std::string(id.substr(id.size() - std::min(id.size(), kIdDigits)));
}

}  // namespace tarn::identity

/*
 * Turns script text into checked lines that can be run without looking at their shape again.
 * ParseScript cuts the source into lines, SplitWords turns a line into words, and LineCheck
 * matches the words against the Grammar, storing numbers in values at the same index as their
 * word. Work stops at the first misfit, which is reported as an expected part and a found part.
 * Quote goes the other way and writes a string so that SplitWords reads it back.
 */
#include "runtime/headless/script.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>

#include "runtime/headless/number.h"

namespace tarn::headless {
namespace {

// Counts and seconds stay within an int; other numbers fit a float.
constexpr int64_t kMostCount = std::numeric_limits<int32_t>::max();
constexpr double kMostNumber = std::numeric_limits<float>::max();

// The word of a usage at place i: "N" at 1 in "frames N".
std::string_view UsageWord(std::string_view usage, size_t i) {
  for (; i > 0 && usage.find(' ') != std::string_view::npos; --i)
    usage.remove_prefix(usage.find(' ') + 1);
  return usage.substr(0, usage.find(' '));
}

// Checks one line against the grammar and fills in the values of its numbers; the first misfit
// is the error.
class LineCheck {
 public:
  LineCheck(const Grammar& grammar, ScriptLine& line) : grammar_(grammar), line_(line) {}

  std::optional<ScriptError> Run() {
    Command();
    return error_;
  }

 private:
  bool Command() {
    const Shape* shape = grammar_.command(line_.words[0]);
    if (!shape) return Fail("a known command");
    const size_t n = line_.words.size();
    // The limit comes off first, so that Arguments sees the condition alone. Four words is the
    // shortest case: "until no-alert within 5" loses its last two and keeps two. The seconds are
    // read before the resize drops them, and values shrinks with words to keep the indexes paired.
    if (shape->within && n >= 4 && line_.words[n - 2] == "within") {
      if (!Value('t', n - 1, "SECONDS", shape->usage)) return false;
      line_.within = static_cast<float>(line_.values[n - 1]);
      line_.words.resize(n - 2);
      line_.values.resize(n - 2);
    }
    return Arguments(*shape, 1);
  }

  // Returns false so that a check can return the call directly. Without a found text the whole
  // line is shown.
  bool Fail(std::string_view expected, std::string found = "") {
    error_ = ScriptError{line_.number, std::string(expected), found.empty() ? line_.text : found};
    return false;
  }

  bool Arguments(const Shape& shape, size_t from) {
    if (shape.kinds == "C") return Condition(from);
    const size_t given = line_.words.size() - from;
    const auto optional =
        static_cast<size_t>(std::count(shape.kinds.begin(), shape.kinds.end(), 'P'));
    // Arguments may be missing only as far as the shape has optional ones. A bare "dump" fits,
    // since 0 + 1 is not below 1; a bare "print" gives 0 + 0 against 1 and fails.
    if (given > shape.kinds.size() || given + optional < shape.kinds.size())
      return Fail(shape.usage);
    for (size_t i = 0; i < given; ++i)
      if (!Argument(shape, i, from + i)) return false;
    return true;
  }

  // Calls back into Arguments, so conditions nest. In "expect not scene Menu", from is 1 at "not",
  // then 2 at "scene", and Menu is checked at 3.
  bool Condition(size_t from) {
    if (from >= line_.words.size()) return Fail("a condition");
    const Shape* shape = grammar_.condition(line_.words[from]);
    if (!shape) return Fail("a known condition");
    return Arguments(*shape, from + 1);
  }

  bool Argument(const Shape& shape, size_t i, size_t at) {
    const char kind = shape.kinds[i];
    if (kind == 's') return true;
    if (kind == 'p' || kind == 'P' || kind == 'w')
      return !line_.words[at].empty() || Fail(shape.usage);
    if (kind == 'o') return Choice(shape, i, at);
    // Word 0 of a usage is the name, so argument i stands at word i + 1: a bad second number in
    // "tap-at X Y" is reported as Y.
    return Value(kind, at, UsageWord(shape.usage, i + 1), shape.usage);
  }

  // One of the words the usage lists at that place ("on|off"); N among them stands for a count.
  bool Choice(const Shape& shape, size_t i, size_t at) {
    // For "music 3" neither listed word matches, but N was seen, so 3 is read as a count after the
    // loop. A listed word such as "off" returns early and its value stays 0.
    bool count = false;
    for (std::string_view rest = UsageWord(shape.usage, i + 1);;) {
      const size_t bar = rest.find('|');
      const std::string_view choice = rest.substr(0, bar);
      if (choice == line_.words[at]) return true;
      count = count || choice == "N";
      if (bar == std::string_view::npos) break;
      rest.remove_prefix(bar + 1);
    }
    return count ? Value('c', at, "N", shape.usage) : Fail(shape.usage);
  }

  // A number of that kind at words[at]; a misfit names its place in the usage and its fault.
  bool Value(char kind, size_t at, std::string_view place, std::string_view usage) {
    const std::string& word = line_.words[at];
    std::string why;
    std::optional<double> value;
    if (kind == 'c') {
      if (const std::optional<int64_t> count = ParseWhole(word, 0, kMostCount, why))
        value = static_cast<double>(*count);
    } else {
      // Seconds start at 0, other numbers may be negative. The bounds keep the later casts to
      // float within range.
      const double least = kind == 't' ? 0 : -kMostNumber;
      value = ParseDecimal(word, least, kind == 't' ? kMostCount : kMostNumber, why);
    }
    if (!value) return Fail(usage, std::string(place) + " = " + word + ", " + why);
    line_.values[at] = *value;
    return true;
  }

  const Grammar& grammar_;
  ScriptLine& line_;
  std::optional<ScriptError> error_;
};

}  // namespace

std::string Args::Joined() const {
  std::string joined = Name();
  for (size_t i = 0; i < size(); ++i) joined += " " + (*this)[i];
  return joined;
}

// A line break becomes a backslash and an n, so the result stays on one line.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::optional<std::vector<std::string>> SplitWords(const std::string& line, std::string& error) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A carriage return counts as a blank, so CRLF line ends leave nothing on the last word.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Tested only where a word would start: a#b is one word, and a # inside quotes is text.
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          word += d;
          continue;
        }
        // A backslash at the very end leaves the string open, which is reported below.
        if (i >= line.size()) break;
        const char e = line[i++];
        if (e == '"' || e == '\\') {
          word += e;
        } else if (e == 'n') {
          word += '\n';
        } else {
          // ParseScript splits this message at its first " / ", so the expected half must not
          // contain that sequence.
          error = std::string("a known escape (\\\", \\\\, \\n) / \\") + e;
          return std::nullopt;
        }
      }
      if (!closed) {
        error = "a closing double quote / end of line";
        return std::nullopt;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

ParsedScript ParseScript(const std::string& source, const Grammar& grammar) {
  ParsedScript parsed;
  std::istringstream in(source);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::string error;
    auto words = SplitWords(text, error);
    if (!words) {
      auto at = error.find(" / ");
      parsed.error = ScriptError{number, error.substr(0, at), error.substr(at + 3)};
      return parsed;
    }
    // Skipped lines still advance number, and LineCheck can rely on words[0] being there.
    if (words->empty()) continue;
    ScriptLine line{number, text, std::move(*words), {}, std::nullopt};
    // One slot a word, so that Value can write at the word's own index.
    line.values.assign(line.words.size(), 0);
    parsed.error = LineCheck(grammar, line).Run();
    if (parsed.error) return parsed;
    parsed.lines.push_back(std::move(line));
  }
  return parsed;
}

}  // namespace tarn::headless

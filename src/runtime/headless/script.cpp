#include "runtime/headless/script.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace tarn::headless {
namespace {

bool IsNumber(const std::string& word) {
  if (word.empty()) return false;
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return end && *end == '\0';
}

bool IsCount(const std::string& word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

// Argument kinds: p path, s string, n number, c count, w word.
struct Shape {
  std::string kinds;
  std::string usage;
};

const std::map<std::string, Shape, std::less<>>& Conditions() {
  static const std::map<std::string, Shape, std::less<>> table = {
      {"scene", {"w", "scene NAME"}},
      {"exists", {"p", "exists PATH"}},
      {"missing", {"p", "missing PATH"}},
      {"active", {"p", "active PATH"}},
      {"inactive", {"p", "inactive PATH"}},
      {"tappable", {"p", "tappable PATH"}},
      {"untappable", {"p", "untappable PATH"}},
      {"text", {"ps", "text PATH \"TEXT\""}},
      {"sprite", {"ps", "sprite PATH \"NAME\""}},
      {"color", {"pnnnn", "color PATH R G B A"}},
      {"position", {"pnnn", "position PATH X Y Z"}},
      {"scale", {"pnnn", "scale PATH X Y Z"}},
      {"parent", {"pw", "parent PATH NAME"}},
      {"children", {"pc", "children PATH N"}},
      {"alert", {"ss", "alert \"TITLE\" \"MESSAGE\""}},
      {"no-alert", {"", "no-alert"}},
      {"played", {"wc", "played SOUND_NAME N"}},
      {"music", {"w", "music N|none"}},
      {"url", {"s", "url \"LINK\""}},
      {"timescale", {"n", "timescale X"}},
      {"stored", {"ws", "stored KEY \"VALUE\""}},
      {"unstored", {"w", "unstored KEY"}},
  };
  return table;
}

const std::map<std::string, Shape, std::less<>>& Commands() {
  static const std::map<std::string, Shape, std::less<>> table = {
      {"tap", {"p", "tap PATH"}},
      {"tap-at", {"nn", "tap-at X Y"}},
      {"drag", {"pnn", "drag PATH DX DY"}},
      {"key", {"w", "key back"}},
      {"type", {"ps", "type PATH \"TEXT\""}},
      {"submit", {"p", "submit PATH"}},
      {"alert", {"s", "alert \"BUTTON\""}},
      {"wait", {"n", "wait SECONDS"}},
      {"frames", {"c", "frames N"}},
      {"pause", {"", "pause"}},
      {"resume", {"", "resume"}},
      {"network", {"w", "network on|off"}},
      {"reparent", {"pp", "reparent PATH NEWPARENT"}},
      {"destroy", {"p", "destroy PATH"}},
      {"print", {"s", "print \"TEXT\""}},
  };
  return table;
}

bool Matches(const Shape& shape, const std::vector<std::string>& words, size_t from) {
  if (words.size() - from != shape.kinds.size()) return false;
  for (size_t i = 0; i < shape.kinds.size(); ++i) {
    const std::string& w = words[from + i];
    const char kind = shape.kinds[i];
    if (kind == 'n' && !IsNumber(w)) return false;
    if (kind == 'c' && !IsCount(w)) return false;
    if ((kind == 'p' || kind == 'w') && w.empty()) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> SplitWords(const std::string& line, std::string& error) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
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
        if (i >= line.size()) break;
        const char e = line[i++];
        if (e == '"' || e == '\\') {
          word += e;
        } else if (e == 'n') {
          word += '\n';
        } else {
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

bool CheckCondition(const std::vector<std::string>& words, size_t from, std::string& expected) {
  if (from >= words.size()) {
    expected = "a condition";
    return false;
  }
  if (words[from] == "not") return CheckCondition(words, from + 1, expected);
  const auto it = Conditions().find(words[from]);
  if (it == Conditions().end()) {
    expected = "a known condition";
    return false;
  }
  if (!Matches(it->second, words, from + 1)) {
    expected = it->second.usage;
    return false;
  }
  return true;
}

bool CheckCommand(const std::vector<std::string>& words, std::string& expected) {
  const std::string& command = words[0];
  if (command == "expect") return CheckCondition(words, 1, expected);
  if (command == "until") {
    const size_t n = words.size();
    const bool within = n >= 4 && words[n - 2] == "within" && IsNumber(words[n - 1]);
    if (within) {
      std::vector<std::string> head(words.begin(), words.end() - 2);
      return CheckCondition(head, 1, expected);
    }
    return CheckCondition(words, 1, expected);
  }
  if (command == "dump") {
    if (words.size() <= 2) return true;
    expected = "dump [PATH]";
    return false;
  }
  const auto it = Commands().find(command);
  if (it == Commands().end()) {
    expected = "a known command";
    return false;
  }
  if (!Matches(it->second, words, 1)) {
    expected = it->second.usage;
    return false;
  }
  if (command == "key" && words[1] != "back") {
    expected = "key back";
    return false;
  }
  if (command == "network" && words[1] != "on" && words[1] != "off") {
    expected = "network on|off";
    return false;
  }
  return true;
}

ParsedScript ParseScript(const std::string& source) {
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
    if (words->empty()) continue;
    std::string expected;
    if (!CheckCommand(*words, expected)) {
      parsed.error = ScriptError{number, expected, text};
      return parsed;
    }
    parsed.lines.push_back({number, text, std::move(*words)});
  }
  return parsed;
}

}  // namespace tarn::headless

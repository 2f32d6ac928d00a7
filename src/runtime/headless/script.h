// The automation script language: one command a line, `#` comments, double-quoted strings with
// \" \\ and \n escapes. Parsing checks every line before anything runs, against the shapes of the
// commands and conditions that the driver's tables give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::headless {

// What a command or condition takes after its name, one letter an argument:
//   p a path, w a word, s a string (may be empty), n a number, t seconds, c a count,
//   o one of the words the usage gives at that place, split at '|' (N there is a count),
//   P an optional path (last), C a condition (the whole rest of the line).
struct Shape {
  std::string_view name;
  std::string_view kinds;
  std::string_view usage;  // what a line that does not fit was expected to be
  bool within = false;     // may end in "within SECONDS"
};

// The shapes of the commands and the conditions by name; nullptr for an unknown name.
struct Grammar {
  const Shape* (*command)(std::string_view name);
  const Shape* (*condition)(std::string_view name);
};

// The row of a table (rows that hold a shape) with that name; nullptr when there is none.
template <typename Row>
const Row* FindRow(const std::vector<Row>& table, std::string_view name) {
  for (const Row& row : table)
    if (row.shape.name == name) return &row;
  return nullptr;
}

struct ScriptLine {
  int number = 0;
  std::string text;                // the line as written, for messages
  std::vector<std::string> words;  // command and arguments, strings unquoted
  std::vector<double> values;      // of each word the shape reads as a number, else 0
  std::optional<float> within;     // the seconds after "within", taken off the words
};

// A command's or condition's arguments: the words after its name at line.words[at].
struct Args {
  const ScriptLine& line;
  size_t at = 0;

  const std::string& Name() const { return line.words[at]; }
  const std::string& operator[](size_t i) const { return line.words[at + 1 + i]; }
  float Number(size_t i) const { return static_cast<float>(line.values[at + 1 + i]); }
  int64_t Count(size_t i) const { return static_cast<int64_t>(line.values[at + 1 + i]); }
  size_t size() const { return line.words.size() - at - 1; }
  // The condition that follows the name (after `expect`, `until`, `not`).
  Args Condition() const { return {line, at + 1}; }
  // Name and arguments as written, strings unquoted.
  std::string Joined() const;
};

struct ScriptError {
  int line = 0;
  std::string expected;
  std::string found;
};

// Splits a line into words; nullopt with a message for an unterminated string or bad escape.
std::optional<std::vector<std::string>> SplitWords(const std::string& line, std::string& error);

// A string as a script writes it.
std::string Quote(const std::string& s);

// The lines that hold a command, or the first line that does not parse.
struct ParsedScript {
  std::vector<ScriptLine> lines;
  std::optional<ScriptError> error;
};
ParsedScript ParseScript(const std::string& source, const Grammar& grammar);

}  // namespace tarn::headless

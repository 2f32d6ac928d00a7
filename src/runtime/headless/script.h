// The automation script language: one command a line, `#` comments, double-quoted strings with
// \" \\ and \n escapes. Parsing checks every line before anything runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarn::headless {

struct ScriptLine {
  int number = 0;
  std::string text;                // the line as written, for messages
  std::vector<std::string> words;  // command and arguments, strings unquoted
};

struct ScriptError {
  int line = 0;
  std::string expected;
  std::string found;
};

// Splits a line into words; nullopt with a message for an unterminated string or bad escape.
std::optional<std::vector<std::string>> SplitWords(const std::string& line, std::string& error);

// The lines that hold a command, or the first line that does not parse.
struct ParsedScript {
  std::vector<ScriptLine> lines;
  std::optional<ScriptError> error;
};
ParsedScript ParseScript(const std::string& source);

// Whether words form a known command with the right arguments (the message says what is wrong).
bool CheckCommand(const std::vector<std::string>& words, std::string& expected);
bool CheckCondition(const std::vector<std::string>& words, size_t from, std::string& expected);

}  // namespace tarn::headless

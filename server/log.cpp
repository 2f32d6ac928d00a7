/*
 * Builds one line of key=value pairs per Log object and writes it to stderr when the object is
 * destroyed. The constructor checks the level against a process-wide atomic minimum and keeps the
 * result, so a change of level can't cut a started line short. When the level is too low, the
 * field calls and the destructor return at once.
 */
#include "log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace tarn::server {
namespace {

std::atomic<int> minimumLevel{int(LogLevel::Info)};

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warn:
      return "warn";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

// Seconds and milliseconds come from one clock reading, so they can't disagree around a full
// second. The time is UTC.
std::string Timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(millis));
  return text;
}

// Plain values go in as they are, a b becomes "a b", and an empty value becomes "". The casts to
// unsigned char keep bytes from 0x80 up, as in UTF-8, from counting as control characters where
// char is signed.
void AppendValue(std::string& line, std::string_view value) {
  bool quote = value.empty();
  for (char c : value)
    if (c == ' ' || c == '"' || c == '=' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
      quote = true;
  if (!quote) {
    line += value;
    return;
  }
  line += '"';
  for (char c : value) {
    if (c == '"' || c == '\\') {
      line += '\\';
      line += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      line += ' ';  // a log line stays one line whatever a peer sent
    } else {
      line += c;
    }
  }
  line += '"';
}

}  // namespace

// An unknown name selects info.
void SetLogLevel(std::string_view name) {
  LogLevel level = LogLevel::Info;
  if (name == "debug") level = LogLevel::Debug;
  if (name == "warn") level = LogLevel::Warn;
  if (name == "error") level = LogLevel::Error;
  minimumLevel = int(level);
}

bool LogEnabled(LogLevel level) {
  // Relies on the enumerators being declared from least to most severe.
  return int(level) >= minimumLevel.load();
}

Log::Log(LogLevel level, std::string_view event) : enabled_(LogEnabled(level)) {
  if (!enabled_) return;
  line_ = "ts=" + Timestamp() + " level=" + LevelName(level) + " event=";
  AppendValue(line_, event);
}

Log::~Log() {
  if (!enabled_) return;
  line_ += '\n';
  // A single call for the whole line keeps lines from several threads from mixing.
  std::fwrite(line_.data(), 1, line_.size(), stderr);
}

Log& Log::operator()(std::string_view key, std::string_view value) {
  if (!enabled_) return *this;
  line_ += ' ';
  line_ += key;
  line_ += '=';
  // The cut to 200 bytes comes before quoting, so the written value can be longer. The key is
  // written unquoted and must not contain blanks or '='.
  AppendValue(line_, value.substr(0, 200));
  return *this;
}

Log& Log::operator()(std::string_view key, int64_t value) {
  return (*this)(key, std::string_view(std::to_string(value)));
}

Log& Log::operator()(std::string_view key, uint64_t value) {
  return (*this)(key, std::string_view(std::to_string(value)));
}

}  // namespace tarn::server

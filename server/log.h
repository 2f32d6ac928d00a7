// Structured one-line logs on stderr: "ts=... level=info event=room.join conn=12 room=48213".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::server {

enum class LogLevel { Debug, Info, Warn, Error };

void SetLogLevel(std::string_view name);
bool LogEnabled(LogLevel level);

// Collects key=value pairs and writes the whole line at once when it goes out of scope.
// Values with blanks, quotes or '=' are quoted. Never pass a secret.
class Log {
 public:
  Log(LogLevel level, std::string_view event);
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  Log& operator()(std::string_view key, std::string_view value);
  Log& operator()(std::string_view key, const char* value) {
    return (*this)(key, std::string_view(value));
  }
  Log& operator()(std::string_view key, int64_t value);
  Log& operator()(std::string_view key, uint64_t value);
  Log& operator()(std::string_view key, int value) { return (*this)(key, int64_t(value)); }

 private:
  bool enabled_;
  std::string line_;
};

}  // namespace tarn::server

/*
 * Reads one numeric setting from the process environment and hands back the caller's default when
 * the text can't be used.
 */
#include "runtime/engine/environment.h"

#include <cstdlib>
#include <string>

#include "runtime/engine/engine.h"

namespace tarn::engine {

double EnvironmentNumber(const char* name, double fallback, double lo, double hi) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // The range test is negated so that NaN, which strtod accepts, is refused too.
  if (*end != '\0' || !(value >= lo && value <= hi)) {
    LogLine(std::string(name) + "=\"" + text + "\" is not a number from " + std::to_string(lo) +
            " to " + std::to_string(hi) + "; using the default");
    return fallback;
  }
  return value;
}

}  // namespace tarn::engine

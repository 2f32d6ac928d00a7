// Settings read from the environment: values an operator or a test changes without a flag.
#pragma once

namespace tarn::engine {

// The number in the environment variable name; fallback when it is unset, and (with a log line)
// when it is not a number from lo to hi.
double EnvironmentNumber(const char* name, double fallback, double lo, double hi);

}  // namespace tarn::engine

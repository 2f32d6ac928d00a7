#include "options.h"

#include <algorithm>
#include <charconv>

namespace tarn::engine_tool {

Options ParseOptions(std::span<const std::string_view> args,
                     std::initializer_list<std::string_view> valued,
                     std::initializer_list<std::string_view> switches) {
  const auto listed = [](std::initializer_list<std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
    if (!arg.starts_with("--")) {
      options.error = "unexpected argument " + std::string(arg);
      return options;
    }
    const std::string_view name = arg.substr(2);
    if (listed(switches, name)) {
      options.switches.emplace(name);
    } else if (!listed(valued, name)) {
      options.error = "unknown option " + std::string(arg);
      return options;
    } else if (i + 1 == args.size()) {
      options.error = std::string(arg) + " needs a value";
      return options;
    } else {
      options.values[std::string(name)] = std::string(args[++i]);
    }
  }
  return options;
}

std::optional<int> ParseNumber(std::string_view text, int lo, int hi) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < lo || value > hi) return std::nullopt;
  return value;
}

}  // namespace tarn::engine_tool

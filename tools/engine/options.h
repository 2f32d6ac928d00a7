// The flags of a subcommand: "--name value" for the named ones that take a value, a lone
// "--name" for switches. Anything else is an error with a message fit for the user.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace tarn::engine_tool {

struct Options {
  std::map<std::string, std::string, std::less<>> values;
  std::set<std::string, std::less<>> switches;
  bool help = false;
  std::string error;  // set when the arguments do not parse

  bool Has(std::string_view name) const { return switches.contains(name); }
};

Options ParseOptions(std::span<const std::string_view> args,
                     std::initializer_list<std::string_view> valued,
                     std::initializer_list<std::string_view> switches);

// A whole decimal number in [lo, hi], or nothing.
std::optional<int> ParseNumber(std::string_view text, int lo, int hi);

}  // namespace tarn::engine_tool

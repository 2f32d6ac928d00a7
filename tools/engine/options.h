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

#include "rules/position.h"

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

// Prints "tarn-engine COMMAND: MESSAGE" and where the help is, and returns the bad-argument status.
int Fail(std::string_view command, std::string_view message);

// A whole decimal number in [lo, hi], or nothing.
std::optional<int> ParseNumber(std::string_view text, int lo, int hi);

// "sixteen" or "tiger-goat", or nothing.
std::optional<rules::RuleSet> ParseRuleSet(std::string_view text);

// The required --rules and --layout as a variant of a local match with the tiger on the near
// side, or the message saying what is wrong.
struct VariantChoice {
  rules::Variant variant;
  std::string error;
};
VariantChoice ParseVariant(const Options& options);

// The options that must be there: the message for the first one missing, or nothing.
std::optional<std::string> MissingOption(const Options& options,
                                         std::initializer_list<const char*> required);

}  // namespace tarn::engine_tool

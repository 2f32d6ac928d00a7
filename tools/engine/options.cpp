/*
 * Turns a subcommand's arguments into checked values, reporting problems as messages or empty
 * results and not by exceptions. Commands first call ParseOptions, then look at help and error,
 * then use MissingOption before reading required values. ParseVariant depends on that order
 * because it looks up its two options without checking that they are there.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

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
    // Parsing stops here with no error set, so help works even when required options are absent. A
    // bad argument before it ends the parsing first.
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
      // Advancing i consumes the value, so it is not read as an option even if it begins with
      // dashes. When an option is repeated, the last value stays.
      options.values[std::string(name)] = std::string(args[++i]);
    }
  }
  return options;
}

int Fail(std::string_view command, std::string_view message) {
  std::fprintf(stderr, "tarn-engine %.*s: %.*s\n(tarn-engine %.*s --help explains it)\n",
               static_cast<int>(command.size()), command.data(), static_cast<int>(message.size()),
               message.data(), static_cast<int>(command.size()), command.data());
  return 2;
}

std::optional<int> ParseNumber(std::string_view text, int lo, int hi) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "12x", and the error check refuses numbers too
  // large for an int. Leading spaces and a plus sign fail as well, since from_chars does not skip
  // them.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < lo || value > hi) return std::nullopt;
  return value;
}

std::optional<rules::RuleSet> ParseRuleSet(std::string_view text) {
  if (text == "sixteen") return rules::RuleSet::kSixteen;
  if (text == "tiger-goat") return rules::RuleSet::kTigerGoat;
  return std::nullopt;
}

VariantChoice ParseVariant(const Options& options) {
  VariantChoice choice;
  const std::string& ruleSet = options.values.at("rules");
  if (const auto parsed = ParseRuleSet(ruleSet))
    choice.variant.rules = *parsed;
  else
    choice.error = "--rules is sixteen or tiger-goat, not \"" + ruleSet + "\"";
  const std::string& layoutText = options.values.at("layout");
  const auto layout = ParseNumber(layoutText, 0, rules::kLayoutCount - 1);
  // An error about the rules is kept, so the user sees the first problem only.
  if (!layout && choice.error.empty())
    choice.error = "--layout is 0, 1 or 2, not \"" + layoutText + "\"";
  // The 0 is just a filler after a bad layout; callers must check the error before using the
  // variant.
  choice.variant.layout = layout.value_or(0);
  return choice;
}

std::optional<std::string> MissingOption(const Options& options,
                                         std::initializer_list<const char*> required) {
  // The order of the list decides which missing option is reported.
  for (const char* name : required)
    if (!options.values.contains(name)) return std::string("--") + name + " is missing";
  return std::nullopt;
}

}  // namespace tarn::engine_tool

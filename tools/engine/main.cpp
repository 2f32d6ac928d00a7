// tarn-engine: the rules engine's command-line tool.
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "commands.h"

namespace {

// Picks the subcommand named by the first argument and returns its exit status as the program's.
// The table of commands serves both the lookup in main and the list in PrintUsage, so a new entry
// there is enough to make a command run and show up in the help.
struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(std::span<const std::string_view> args);
};

constexpr Command kCommands[] = {
    {"perft", "count the move tree from a start position", tarn::engine_tool::RunPerft},
    {"arena", "play matches between two computer levels", tarn::engine_tool::RunArena},
    {"bench", "measure the search speed", tarn::engine_tool::RunBench},
    {"solve", "solve a small variant into a table", tarn::engine_tool::RunSolve},
    {"tune", "tune the evaluation weights by self-play", tarn::engine_tool::RunTune},
};

void PrintUsage(std::FILE* out) {
  std::fputs("usage: tarn-engine COMMAND [OPTIONS]   (tarn-engine COMMAND --help for one)\n", out);
  for (const Command& command : kCommands)
    std::fprintf(out, "  %-8.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
}

}  // namespace

int main(int argc, char** argv) {
  // Leaves out the program's name. The views point into argv, which lasts as long as main.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintUsage(stderr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    PrintUsage(stdout);
    return 0;
  }
  // The command's own name is dropped, so the subcommand sees only its options.
  for (const Command& command : kCommands)
    if (command.name == args[0]) return command.run(std::span(args).subspan(1));
  std::fprintf(stderr, "tarn-engine: no command \"%.*s\"\n", static_cast<int>(args[0].size()),
               args[0].data());
  PrintUsage(stderr);
  return 2;
}

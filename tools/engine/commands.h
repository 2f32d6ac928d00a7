// The subcommands of tarn-engine. Each takes the arguments after its name and returns the exit
// status: 0 done, 2 bad arguments.
#pragma once

#include <span>
#include <string_view>

namespace tarn::engine_tool {

int RunPerft(std::span<const std::string_view> args);
int RunArena(std::span<const std::string_view> args);
int RunBench(std::span<const std::string_view> args);
int RunTune(std::span<const std::string_view> args);
int RunSolve(std::span<const std::string_view> args);

}  // namespace tarn::engine_tool

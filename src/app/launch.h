// Start-up of the tarn executable: command-line options, the runtime services, the first
// scene, then either the desktop window or a headless run of an automation script.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tarn::app {

struct LaunchOptions {
  bool headless = false;
  std::string script;  // "-": standard input
  std::string scene;
  std::optional<uint32_t> seed;
  std::string dataDir;
  std::string server;
  bool noNetwork = false;
  bool realtime = false;
  bool demo = false;       // headless: a computer-against-computer match printed as text
  bool fast = false;       // the demo does not pause after each move
  bool verbose = false;    // the game's debug lines go to stderr
  std::string screenshot;  // desktop: write a PNG of the canvas after screenshotFrames and quit
  int screenshotFrames = 60;
};

// Parses argv; on a bad command line returns nullopt with the message in error.
std::optional<LaunchOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The headless demonstration: given one frame of the virtual clock and a pause to take after
// each move it prints, plays and prints a match; returns the exit status.
using DemoRunner = std::function<int(const std::function<void()>& step,
                                     const std::function<void()>& pause, std::ostream& out)>;
// How long the demo waits after a move: a newcomer at a terminal can follow the match; a pipe or
// a file gets the whole match at once.
double DemoPauseSeconds(bool fast, bool outputIsTerminal);

// The address of a server on this machine, found or started when the game first goes online
// without --server or $TARN_SERVER; given the player's data folder.
using LocalServerStarter = std::function<std::string(const std::string& dataDir)>;

// Runs tarn with the given scene registrations; returns the process exit status.
int Launch(int argc, char** argv, const std::function<void()>& registerScenes,
           const DemoRunner& demo = {}, const LocalServerStarter& localServer = {});

}  // namespace tarn::app

/*
 * Builds the texts tarn shows about its command line and returns them as strings; nothing is
 * printed here, the caller picks the stream. The scene names come in as arguments, so the help and
 * the unknown-scene message list whatever they are given, joined by one helper. The option lists
 * are written by hand, apart from ParseOptions in launch.cpp, so a new option has to be added
 * there and in both texts.
 */
#include "app/help.h"

namespace tarn::app {
namespace {

// The separator goes in front of a name unless the result is still empty, so {"A", "B"} gives "A,
// B" and an empty list gives "".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

}  // namespace

// Ends in a newline, because Launch writes it to standard error right after the error line.
std::string Usage() {
  return "usage: tarn [--headless [--script FILE|-] [--realtime] | --headless --demo [--fast]]\n"
         "            [--scene NAME] [--seed N] [--verbose]\n"
         "            [--data-dir DIR] [--server URL] [--no-network]\n"
         "            [--screenshot FILE.png [--screenshot-after FRAMES]]\n"
         "Try tarn --help for what each option does.\n";
}

// The default of 60 named below repeats LaunchOptions::screenshotFrames; change the two together.
std::string Help(const std::vector<std::string>& sceneNames) {
  return "Tarn, a two-player board game. Without options it opens a window at the splash screen.\n"
         "\n"
         "usage: tarn [OPTIONS]\n"
         "\n"
         "  --headless             run without a window or sound, on a virtual clock\n"
         "                         (every frame is 1/60 s)\n"
         "  --script FILE          with --headless: run an automation script; - reads it from\n"
         "                         standard input\n"
         "  --realtime             with --headless: pace the frames to the wall clock\n"
         "                         (for online scripts)\n"
         "  --demo                 with --headless: the computer plays itself, each move printed\n"
         "                         with a drawing of the board\n"
         "  --fast                 with --demo: print the moves without pausing between them\n"
         "                         (there is no pause anyway when the output is not a terminal)\n"
         "  --scene NAME           start in that scene instead of Splash\n"
         "  --seed N               seed the random numbers, so that a run can be repeated\n"
         "  --data-dir DIR         keep the player's data in DIR instead of\n"
         "                         $XDG_DATA_HOME/tarn (~/.local/share/tarn)\n"
         "  --server ws://HOST:PORT  play online through that server (else $TARN_SERVER, else\n"
         "                         one on this machine, started when needed)\n"
         "  --no-network           the device reports that it has no network\n"
         "  --screenshot FILE.png  in the window: save the screen after some frames, then quit\n"
         "  --screenshot-after N   the number of frames before that picture (default 60)\n"
         "  --verbose              write the game's debug lines to standard error\n"
         "  -h, --help             show this help and quit\n"
         "\n"
         "Scenes: " +
         JoinNames(sceneNames) +
         "\n"
         "\n"
         "Exit status: 0 done (every script line held), 1 a script line failed, 2 a bad command\n"
         "line, 3 no display for the window.\n";
}

// Has no newline at the end: Launch adds that and the "tarn: " in front.
std::string UnknownSceneMessage(const std::string& name,
                                const std::vector<std::string>& sceneNames) {
  // With the name Nope and the scenes A and B this reads: no scene named "Nope"; --scene takes one
  // of: A, B.
  return "no scene named \"" + name + "\"; --scene takes one of: " + JoinNames(sceneNames);
}

}  // namespace tarn::app

/*
 * Runs the built tarn program as a child process and checks its exit status and printed text.
 * TarnRun gives each test a temporary folder, and its Run starts the program through the shell and
 * reads the output back from files there. DemoAtATerminal instead forks the program onto a
 * pseudo-terminal: Start must come first, ReadFor then gathers output in text_, and Moves counts
 * in what has been gathered. The pause rule is tested directly, without a process.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/launch.h"

namespace tarn::app {
namespace {

namespace fs = std::filesystem;

// In the order the help text prints them. The help test builds its expected line from this list
// and leaves out the comma after Splash, so Splash has to stay last.
const std::vector<std::string> kScenes = {"LudoInGame", "MainMenu", "OnLineModeScene",
                                          "PanelGallery", "Splash"};

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TarnRun : public ::testing::Test {
 protected:
  TarnRun() {
    std::string pattern = (fs::temp_directory_path() / "tarn-app-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer. dir_ is set
    // only if the folder was made.
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~TarnRun() override { fs::remove_all(dir_); }

  // tarn with these arguments and no display, its own data folder, output collected.
  Outcome Run(const std::string& args) const {
    // Each run overwrites the out and err files, so an Outcome holds the text of one run. The data
    // folder stays the same for all runs within a test.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(TARN) +
                                " --data-dir " + (dir_ / "data").string() + " " + args + " >" +
                                (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
    Outcome run;
    const int raw = std::system(command.c_str());
    // A command that did not exit normally gives -1, which can't equal the 0 or 2 the tests
    // expect.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(dir_ / "out");
    run.err = Slurp(dir_ / "err");
    return run;
  }

  fs::path dir_;
};

TEST_F(TarnRun, HelpExplainsEveryOptionAndNamesTheScenesWithoutADisplay) {
  std::string sceneLine = "Scenes: ";
  for (const std::string& scene : kScenes) sceneLine += scene + (scene == "Splash" ? "" : ", ");
  for (const char* args : {"--help", "-h", "--headless --help", "--headless --demo --help"}) {
    SCOPED_TRACE(args);
    const Outcome run = Run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* option :
         {"--headless", "--script FILE", "--realtime", "--demo", "--fast", "--scene NAME",
          "--seed N", "--data-dir DIR", "--server ws://HOST:PORT", "--no-network",
          "--screenshot FILE.png", "--screenshot-after N", "--verbose", "-h, --help"})
      EXPECT_NE(run.out.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    EXPECT_NE(run.out.find(sceneLine + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Move 1"), std::string::npos) << "the demonstration started";
  }
}

TEST_F(TarnRun, AnUnknownSceneListsTheScenesThereAre) {
  const Outcome run = Run("--headless --scene Nope");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("tarn: no scene named \"Nope\""), std::string::npos) << run.err;
  for (const std::string& scene : kScenes)
    EXPECT_NE(run.err.find(scene), std::string::npos) << run.err;
}

// The ads manager of every scene asks whether a rewarded video is ready as it starts.
TEST_F(TarnRun, VerboseWritesTheGamesDebugLinesToStandardError) {
  // The unnamed stream is destroyed at the end of this statement, which writes the file out before
  // the program reads it.
  std::ofstream(dir_ / "frames.tscript") << "frames 2\n";
  const std::string script =
      "--headless --scene MainMenu --script " + (dir_ / "frames.tscript").string();
  const Outcome quiet = Run(script);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  const Outcome verbose = Run(script + " --verbose");
  EXPECT_EQ(verbose.status, 0);
  EXPECT_NE(verbose.err.find("tarn: [CorvaleAdMobAd] + IsV4VCReady\n"), std::string::npos)
      << verbose.err;
  // The flag may add lines to standard error only; the normal output has to stay the same.
  EXPECT_EQ(verbose.out, quiet.out);
}

TEST(DemoPause, OnlyATerminalWaitsBetweenMoves) {
  struct Case {
    bool fast, terminal;
    bool pauses;
  };
  // Of the four combinations only a terminal without the fast option pauses, for 0.1 to 0.5 s a
  // move.
  for (const Case c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false},
                       Case{true, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "fast " << c.fast << ", terminal " << c.terminal);
    const double pause = DemoPauseSeconds(c.fast, c.terminal);
    if (c.pauses) {
      EXPECT_GE(pause, 0.1);
      EXPECT_LE(pause, 0.5);
    } else {
      EXPECT_EQ(pause, 0);
    }
  }
}

// The demonstration on a pseudo-terminal, as a newcomer sees it.
class DemoAtATerminal : public TarnRun {
 protected:
  void Start(const std::string& extraArgs) {
    const std::string data = (dir_ / "data").string();
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      std::vector<std::string> args = {TARN, "--headless", "--demo", "--seed",
                                       "1",  "--data-dir", data};
      if (!extraArgs.empty()) args.push_back(extraArgs);
      // argv points into the strings of args, so it is filled only after the last push_back, which
      // could move them. execv needs the closing null pointer.
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit ends the forked copy without running the exit
      // handlers it shares with the test program.
      _exit(127);
    }
  }
  ~DemoAtATerminal() override {
    if (pid_ > 0) {
      // The child is killed and then waited for, so no zombie remains and it has stopped writing
      // before the base destructor removes its data folder.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads what the demo prints until the text holds `until` or the time is up; false at the end
  // of the output.
  bool ReadFor(std::chrono::duration<double> limit, const std::string& until = {}) {
    // One deadline covers the whole call, and each poll waits only for what is left of it. With an
    // empty `until` the loop listens for the full time.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (until.empty() || text_.find(until) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return true;
      pollfd p{master_, POLLIN, 0};
      // A timeout or an interrupted wait goes back to the top, where the deadline decides.
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(master_, chunk, sizeof chunk);
      // Once the child has gone, Linux reports an error on the master side instead of an end of
      // file, so both count as the end.
      if (n <= 0) return false;
      text_.append(chunk, static_cast<size_t>(n));
    }
    return true;
  }
  size_t Moves() const {
    size_t count = 0;
    for (size_t at = text_.find("Move "); at != std::string::npos; at = text_.find("Move ", at + 1))
      ++count;
    return count;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string text_;
};

TEST_F(DemoAtATerminal, ShowsAMoveEveryFewTenthsOfASecond) {
  Start("");
  ASSERT_TRUE(ReadFor(std::chrono::seconds(60), "Move 1:"));
  // The chunk that brought "Move 1:" may hold later moves too, so only the growth during the next
  // second is counted.
  const size_t before = Moves();
  ASSERT_TRUE(ReadFor(std::chrono::seconds(1))) << "the match ended within a second";
  const size_t shown = Moves() - before;
  EXPECT_GE(shown, 1u);
  EXPECT_LE(shown, 6u) << text_;
}

TEST_F(DemoAtATerminal, FastPrintsTheWholeMatchWithoutPausing) {
  Start("--fast");
  // The result is not used, because the program may end right after the winner's line; the
  // gathered text decides.
  ReadFor(std::chrono::seconds(60), " wins after ");
  EXPECT_NE(text_.find(" wins after "), std::string::npos) << Moves() << " moves shown";
  EXPECT_GT(Moves(), 6u);
}

}  // namespace
}  // namespace tarn::app

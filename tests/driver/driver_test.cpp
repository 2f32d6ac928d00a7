// The driver's messages and exit codes, seen from outside: the playground game is run on scripts
// that fail in every way a script can.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "runtime/headless/number.h"
#include "runtime/headless/script.h"

namespace {

// The result of one run. The status stays -1 unless the shell exited normally, so a run that was
// cut off cannot pass for one of the exit codes 0, 1 or 2 that the tests expect.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Reads the whole file at once. A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The choice changes more than the route. A script file is parsed as a whole before its first line
// runs and its messages start with the file's path, while piped lines are parsed as they are
// reached and reported under "stdin:".
enum class Feed { File, Pipe };

// The playground on a script, read from its file or piped into standard input.
Outcome Playground(const std::string& script, const std::string& extraArgs = "",
                   Feed feed = Feed::File) {
  // The directory is named after the running test, so different tests here do not touch each
  // other's files. Calls within one test share the name and must run one after the other.
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("tarn-driver-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Clears whatever an interrupted earlier run left behind, so each run starts with an empty
  // directory and no stored data from the run before.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The stream is a temporary that closes at the end of this statement, so the script is fully on
  // disk before the command below reads it.
  std::ofstream(dir / "case.tscript") << script;
  const std::string file = (dir / "case.tscript").string();
  // The extra arguments come last, so "--seed" alone really has no value after it: the shell takes
  // the redirections away before the program sees its arguments. In a pipeline the shell reports
  // the status of the last command, which is the playground and not cat.
  const std::string command = (feed == Feed::Pipe ? "cat " + file + " | " : "") +
                              std::string(PLAYGROUND) + " --headless --scene Playground " +
                              "--data-dir " + (dir / "data").string() + " --script " +
                              (feed == Feed::Pipe ? "-" : file) + " " + extraArgs + " >" +
                              (dir / "out").string() + " 2>" + (dir / "err").string();
  Outcome run;
  // The call returns a wait status, not the exit code itself, so the code has to be unpacked with
  // the macros on the next line.
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Both outputs lie inside the directory that is removed below, so they must be read first.
  run.out = Slurp(dir / "out");
  run.err = Slurp(dir / "err");
  std::filesystem::remove_all(dir);
  return run;
}

// One script and the message it must cause. The message starts with the line number, then gives
// what was expected and what was found, with " / " between them.
struct FailureCase {
  const char* script;
  const char* message;  // after "FILE:"
};

TEST(Driver, EveryFailureNamesItsLineWhatWasExpectedAndWhatWasFound) {
  const FailureCase cases[] = {
      {"expect text lbl_Count \"5\"\n", "1: text lbl_Count \"5\" / text \"0\""},
      {"frobnicate now\n", "1: a known command / frobnicate now"},
      {"expect glitter Counter\n", "1: a known condition / expect glitter Counter"},
      {"tap\n", "1: tap PATH / tap"},
      {"expect text \"unterminated\n", "1: a closing double quote / end of line"},
      {"tap Twin\n", "1: tap Twin / ambiguous (2 matches)"},
      {"tap Nowhere\n", "1: tap Nowhere / not found"},
      {"tap Covered\n", "1: tap Covered / the tap reaches Cover"},
      {"tap Hidden/Inner\n", "1: tap Hidden/Inner / inactive"},
      {"tap Disabled\n", "1: tap Disabled / no enabled tap area"},
      {"alert \"Yes\"\n", "1: alert with a button \"Yes\" / no alert"},
      {"tap AlertButton\nalert \"Maybe\"\n",
       "2: alert with a button \"Maybe\" / buttons \"Yes\" \"No\""},
      {"until exists SecondRoot within 0.5\n",
       "1: exists SecondRoot within 0.5 s / PATH SecondRoot not found"},
      {"expect exists Counter\n# a comment\n\nexpect not exists Counter\n",
       "4: not exists Counter / "},
      {"expect stored Coins \"700\"\n", "1: stored Coins \"700\" / unstored Coins"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome run = Playground(c.script);
    EXPECT_EQ(run.status, 1);
    // Looks for the message anywhere in the error text, so a case may leave its end open, as "4:
    // not exists Counter / " does. The path printed before the file name does not matter either.
    EXPECT_NE(run.err.find(std::string("case.tscript:") + c.message), std::string::npos) << run.err;
    // A failed script prints no summary of passed lines.
    EXPECT_EQ(run.out.find("passed"), std::string::npos);
  }
}

// A line that does not fit its command, or a number that is no number, out of range or followed by
// junk, stops the script at that line before anything runs: a message and exit 1, never a crash.
TEST(Driver, MalformedLinesAndBadNumbersFailTheirLine) {
  // An overflowing number such as 1e999 is out of range, but nan and inf are not numbers at all.
  // Seconds may have a fraction, yet share the upper limit of the whole counts.
  const FailureCase cases[] = {
      {"expect played BOTTON_TAP_SOUND 99999999999\n",
       "1: played SOUND_NAME N / N = 99999999999, out of range (0 to 2147483647)"},
      {"expect children Hidden 99999999999999999999\n",
       "1: children PATH N / N = 99999999999999999999, out of range (0 to 2147483647)"},
      {"frames 99999999999\n", "1: frames N / N = 99999999999, out of range (0 to 2147483647)"},
      {"frames -1\n", "1: frames N / N = -1, out of range (0 to 2147483647)"},
      {"frames 12abc\n", "1: frames N / N = 12abc, junk after the number"},
      {"frames 1.5\n", "1: frames N / N = 1.5, not a whole number"},
      {"frames ten\n", "1: frames N / N = ten, not a number"},
      {"expect music 99999999999\n",
       "1: music N|none / N = 99999999999, out of range (0 to 2147483647)"},
      {"expect music loud\n", "1: music N|none / N = loud, not a number"},
      {"wait 1e999\n", "1: wait SECONDS / SECONDS = 1e999, out of range (0 to 2147483647)"},
      {"wait -0.5\n", "1: wait SECONDS / SECONDS = -0.5, out of range (0 to 2147483647)"},
      {"wait nan\n", "1: wait SECONDS / SECONDS = nan, not a number"},
      {"until exists Counter within 1e999\n",
       "1: until CONDITION [within SECONDS] / SECONDS = 1e999, out of range (0 to 2147483647)"},
      {"until exists Counter within soon\n",
       "1: until CONDITION [within SECONDS] / SECONDS = soon, not a number"},
      {"tap-at 0x10 0\n", "1: tap-at X Y / X = 0x10, junk after the number"},
      {"tap-at 0 1e39\n", "1: tap-at X Y / Y = 1e39, out of range (-3.4e+38 to 3.4e+38)"},
      {"drag Scroll 0 -inf\n", "1: drag PATH DX DY / DY = -inf, not a number"},
      {"expect color Counter 1 1 1 1,0\n",
       "1: color PATH R G B A / A = 1,0, junk after the number"},
      {"expect not position Counter 0 300 zero\n",
       "1: position PATH X Y Z / Z = zero, not a number"},
      {"expect timescale \"\"\n", "1: timescale X / X = , not a number"},
      {"print \"first\"\nframes 99999999999999999999999\n",
       "2: frames N / N = 99999999999999999999999, out of range (0 to 2147483647)"},
      {"expect\n", "1: a condition / expect"},
      {"expect not\n", "1: a condition / expect not"},
      {"until within 5\n", "1: a known condition / until within 5"},
      {"expect position Counter 0 300\n", "1: position PATH X Y Z / expect position Counter 0 300"},
      {"frames\n", "1: frames N / frames"},
      {"frames 1 2\n", "1: frames N / frames 1 2"},
      {"key front\n", "1: key back / key front"},
      {"network maybe\n", "1: network on|off / network maybe"},
      {"dump Left Right\n", "1: dump [PATH] / dump Left Right"},
      {"tap \"\"\n", "1: tap PATH / tap \"\""},
      {"pause now\n", "1: pause / pause now"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome run = Playground(c.script);
    EXPECT_EQ(run.status, 1);
    // The added newline pins the end of the message, so extra text after it fails the case.
    const std::string line = std::string("case.tscript:") + c.message + "\n";
    // The size is compared first because the subtraction is unsigned: with a shorter error text it
    // would wrap round to a huge position and compare would throw.
    EXPECT_TRUE(run.err.size() >= line.size() &&
                run.err.compare(run.err.size() - line.size(), line.size(), line) == 0)
        << run.err;
    // Together with the check above, this makes the message the only line of error output.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");  // the script stopped before its first line ran
  }
}

// The script has three lines but the summary says 2, since the tap is not counted.
TEST(Driver, PassingScriptCountsItsExpectLines) {
  const Outcome run =
      Playground("expect exists Counter\ntap Counter\nexpect text lbl_Count \"1\"\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2 passed, 0 failed\n");
}

TEST(Driver, ScriptOnStandardInputRunsEachLineAsItArrives) {
  // A later line that does not parse is only found when it is reached: the lines before it ran.
  const Outcome run = Playground(
      "tap Counter\nprint \"ran\"\nexpect text lbl_Count \"1\"\nfrobnicate\n", "", Feed::Pipe);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "ran\n");
  EXPECT_EQ(run.err, "stdin:4: a known command / frobnicate\n");
}

TEST(Driver, ScriptOnStandardInputStopsAtABadNumber) {
  const Outcome run =
      Playground("print \"ran\"\nexpect played BOTTON_TAP_SOUND 99999999999\n", "", Feed::Pipe);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "ran\n");
  EXPECT_EQ(run.err,
            "stdin:2: played SOUND_NAME N / N = 99999999999, out of range (0 to 2147483647)\n");
}

// Exit code 2 is for a command line that cannot be used, 1 for a script that fails. The script is
// empty here, so only the arguments can cause the error.
TEST(Driver, CommandLineErrorsExitWithTwo) {
  for (const char* args :
       {"--seed", "--seed x", "--seed 5x", "--seed -1", "--seed 99999999999", "--frobnicate",
        "--scene Nowhere", "--screenshot-after 3000000000", "--screenshot-after 1e3"}) {
    SCOPED_TRACE(args);
    const Outcome run = Playground("", args);
    EXPECT_EQ(run.status, 2);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix and lets more text follow.
    EXPECT_EQ(run.err.rfind("tarn: ", 0), 0u) << run.err;
  }
  // A frame count beyond an int is refused, not wrapped round to a negative one.
  const Outcome big = Playground("", "--screenshot-after 3000000000");
  // 3000000000 is above 2147483647, and cut to 32 bits it would become -1294967296.
  const std::string refusal =
      "tarn: --screenshot-after needs a whole number, not \"3000000000\": out of range (0 to "
      "2147483647)\n";
  EXPECT_EQ(big.err.rfind(refusal, 0), 0u) << big.err;
  // Run directly, because Playground() always writes the script it names. The output is thrown
  // away and only the exit code counts.
  const std::string missing =
      std::string(PLAYGROUND) + " --headless --script /nonexistent.tscript" + " >/dev/null 2>&1";
  const int raw = std::system(missing.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 2);
}

TEST(Driver, SameSeedAndScriptGiveTheSameRun) {
  const std::string script = "wait 1.5\ndump Mover\n";
  // The first run has finished and its directory is gone before the second starts, so stored data
  // cannot make them differ.
  const Outcome a = Playground(script, "--seed 7"), b = Playground(script, "--seed 7");
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
  // Two empty outputs would also be equal, so this makes sure that the dump printed something.
  EXPECT_NE(a.out.find("\"position\""), std::string::npos);
}

TEST(ScriptSyntax, WordsQuotesAndEscapes) {
  std::string error;
  // In a raw string the backslashes reach SplitWords as written. Inside quotes \" and \n become a
  // quote and a newline, outside quotes the backslash stays, and everything from # on is dropped,
  // even a quoted word.
  const auto words = tarn::headless::SplitWords(
      R"(text "a b" "say \"hi\"\n" plain\word # comment "ignored")", error);
  // Must stop the test on failure, since the next line dereferences the result.
  ASSERT_TRUE(words);
  EXPECT_EQ(*words, (std::vector<std::string>{"text", "a b", "say \"hi\"\n", "plain\\word"}));
  // An unknown escape inside quotes refuses the whole line instead of keeping the backslash.
  EXPECT_FALSE(tarn::headless::SplitWords(R"(print "bad \q")", error));
}

// Numbers read from -2 to 100: whole ones (counts) and decimal ones.
TEST(ScriptNumbers, ReadInRangeOrNameTheirFault) {
  enum Kind { Whole, Decimal };
  struct NumberCase {
    Kind kind;
    const char* text;
    std::optional<double> value;
    const char* error;  // when there is no value
  };
  const char* const range = "out of range (-2 to 100)";
  // The form is judged before the range: 1e3 as a whole number is "not a whole number", although
  // 1000 is also above 100. Junk means that a number was read first, as the 0 of 0x10 or the 12 of
  // 12abc, so a leading space gives "not a number" but a trailing one gives junk.
  const NumberCase cases[] = {
      {Whole, "0", 0, ""},
      {Whole, "42", 42, ""},
      {Whole, "+7", 7, ""},
      {Whole, "-2", -2, ""},
      {Whole, "101", std::nullopt, range},
      {Whole, "-3", std::nullopt, range},
      {Whole, "99999999999999999999", std::nullopt, range},
      {Whole, "", std::nullopt, "not a number"},
      {Whole, "x1", std::nullopt, "not a number"},
      {Whole, "+-1", std::nullopt, "not a number"},
      {Whole, " 1", std::nullopt, "not a number"},
      {Whole, "1.5", std::nullopt, "not a whole number"},
      {Whole, "1e3", std::nullopt, "not a whole number"},
      {Whole, "12abc", std::nullopt, "junk after the number"},
      {Whole, "1 ", std::nullopt, "junk after the number"},
      {Decimal, "0.5", 0.5, ""},
      {Decimal, "-2", -2, ""},
      {Decimal, "+1e2", 100, ""},
      {Decimal, ".25", 0.25, ""},
      {Decimal, "100.5", std::nullopt, range},
      {Decimal, "1e999", std::nullopt, range},
      {Decimal, "inf", std::nullopt, "not a number"},
      {Decimal, "-nan", std::nullopt, "not a number"},
      {Decimal, "", std::nullopt, "not a number"},
      {Decimal, "e5", std::nullopt, "not a number"},
      {Decimal, "0x10", std::nullopt, "junk after the number"},
      {Decimal, "1,5", std::nullopt, "junk after the number"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    std::optional<double> value;
    // Both parsers end in the same optional: a whole result is widened to double, and a refused
    // one leaves the value empty with the reason in error.
    if (c.kind == Decimal)
      value = tarn::headless::ParseDecimal(c.text, -2, 100, error);
    else if (const auto whole = tarn::headless::ParseWhole(c.text, -2, 100, error))
      value = static_cast<double>(*whole);
    // Two empty optionals compare equal, so this also checks that a bad text gives no value. The
    // comparison is exact, which works because the decimals used, such as 0.25, have exact binary
    // forms.
    EXPECT_EQ(value, c.value);
    // The error text is compared only when there is no value; after a success its content is not
    // looked at.
    EXPECT_EQ(value ? "" : error, c.error);
  }
}

}  // namespace

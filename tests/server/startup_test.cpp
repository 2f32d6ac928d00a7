// tarn-server that cannot start says which path or address failed and why, and exits non-zero.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support.h"

namespace tarn::testing {
namespace {

// Runs the server once per row with flags that must stop it from starting, then checks the exit
// status and that the output names both the culprit and the cause. The missing config file gives
// status 2, the other rows 1.
TEST(Startup, AFailureNamesThePathAndTheCause) {
  char pattern[] = "/tmp/tarn-startup-test-XXXXXX";
  // mkdtemp writes the final name into pattern, which therefore has to be a writable array.
  const std::string dir = mkdtemp(pattern);
  const std::string file = dir + "/a-file";
  std::ofstream(file) << "not a folder\n";
  // A folder stands where the claims file belongs, so it cannot be opened as a file.
  std::filesystem::create_directories(dir + "/data/claims.sqlite");
  // Holds its port for the "port in use" row, so it must outlive the loop.
  ServerProcess running;
  const std::string taken = std::to_string(running.port());

  const struct {
    const char* what;
    std::vector<std::string> flags;
    int status;
    std::vector<std::string> said;
  } cases[] = {
      {"config file",
       {"--config", dir + "/missing.conf"},
       2,
       {dir + "/missing.conf", "No such file or directory"}},
      {"data folder under a file",
       {"--port", "0", "--data-dir", file + "/data"},
       1,
       {file + "/data", "Not a directory"}},
      {"claims file that is a folder",
       {"--port", "0", "--data-dir", dir + "/data"},
       1,
       {dir + "/data/claims.sqlite", "Is a directory"}},
      {"port in use", {"--port", taken, "--data-dir", dir}, 1, {"127.0.0.1:" + taken, "in use"}},
      {"bind address", {"--bind", "999.1.1.1", "--data-dir", dir}, 1, {"999.1.1.1", "nvalid"}},
      {"port file",
       {"--port", "0", "--data-dir", dir, "--port-file", dir + "/missing/port"},
       1,
       {dir + "/missing/port", "No such file or directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [status, said] = RunServerToExit(c.flags);
    EXPECT_EQ(status, c.status) << said;
    // Parts match anywhere in the output; "nvalid" fits both Invalid and invalid.
    for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << said;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarn::testing

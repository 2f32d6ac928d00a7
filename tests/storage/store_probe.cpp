// Test helper: opens the settings store in a data folder and runs the commands of its command
// line in order, printing what reads find, so that tests can look at the store from another
// process.
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/storage/sqlite_store.h"

namespace {

// Returns the exit status for a wrong command line, 2, which main passes on. Failures of the
// system calls made here end with 3, so a test can tell the two apart.
int Usage() {
  std::fprintf(stderr,
               "usage: tarn_store_probe [--unprivileged] DIR COMMAND...\n"
               "  set-int K V | set-float K V | set-string K V | get-int K | get-float K |\n"
               "  get-string K | has K | delete K | delete-all | flush | keys |\n"
               "  can-save (prints 1 or 0) | limit-file-size BYTES (no file grows past it) |\n"
               "  written (prints \"written\") | hold (waits to be killed)\n"
               "--unprivileged: run as the user nobody when started as root, for whom file\n"
               "permissions hold\n");
  return 2;
}

// Gives root up for good, or returns true at once when there is nothing to give up. The order
// matters: after setuid the process may no longer change its groups, so the supplementary groups
// go first, then the group, then the user. A failed step ends the chain with false and leaves
// errno for perror.
bool DropRoot() {
  constexpr uid_t kNobody = 65534;
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--unprivileged") == 0) {
    if (!DropRoot()) {
      std::perror("tarn_store_probe: cannot become nobody");
      return 3;
    }
    ++first;
  }
  if (argc <= first) return Usage();
  // Built only after the change of user, so whatever the store opens is opened with the rights of
  // nobody.
  tarn::storage::SqliteStore store(argv[first]);
  for (int i = first + 1; i < argc; ++i) {
    const std::string command = argv[i];
    // These say only that enough arguments follow. A command short of them matches no branch and
    // ends in Usage: "set-int K" alone exits with 2, though the commands before it have already
    // run.
    const bool hasKey = i + 1 < argc, hasValue = i + 2 < argc;
    if (command == "set-int" && hasValue) {
      // Text that is no number is stored as 0, since strtol gets no end pointer to report it.
      store.SetInt(argv[i + 1], static_cast<int32_t>(std::strtol(argv[i + 2], nullptr, 10)));
      i += 2;
    } else if (command == "set-float" && hasValue) {
      store.SetFloat(argv[i + 1], std::strtof(argv[i + 2], nullptr));
      i += 2;
    } else if (command == "set-string" && hasValue) {
      store.SetString(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (command == "get-int" && hasKey) {
      std::printf("%d\n", store.GetInt(argv[++i]));
    } else if (command == "get-float" && hasKey) {
      // Nine significant digits are enough to tell any two floats apart.
      std::printf("%.9g\n", store.GetFloat(argv[++i]));
    } else if (command == "get-string" && hasKey) {
      std::printf("%s\n", store.GetString(argv[++i]).c_str());
    } else if (command == "has" && hasKey) {
      std::printf("%d\n", store.HasKey(argv[++i]) ? 1 : 0);
    } else if (command == "delete" && hasKey) {
      store.DeleteKey(argv[++i]);
    } else if (command == "delete-all") {
      store.DeleteAll();
    } else if (command == "flush") {
      store.Flush();
    } else if (command == "keys") {
      for (const std::string& key : store.Keys()) std::printf("%s\n", key.c_str());
    } else if (command == "can-save") {
      std::printf("%d\n", store.CanSave() ? 1 : 0);
    } else if (command == "limit-file-size" && hasKey) {
      // A write past the limit then fails as on a full disk, instead of ending the process.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlim_t bytes = std::strtoull(argv[++i], nullptr, 10);
      // The hard limit goes down with the soft one, so a process without privileges cannot raise
      // it again later in its command line.
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    } else if (command == "written") {
      std::printf("written\n");
    } else if (command == "hold") {
      std::fflush(stdout);
      // pause returns after a handled signal, hence the loop.
      for (;;) pause();
    } else {
      return Usage();
    }
    // Output into a pipe is buffered, so without this a reader would wait for "written" while the
    // process holds, and a kill would lose it.
    std::fflush(stdout);
  }
  return 0;
}

// Test helper: opens the settings store in a data folder and runs the commands of its command
// line in order, printing what reads find, so that tests can look at the store from another
// process.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/storage/sqlite_store.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tarn_store_probe DIR COMMAND...\n"
               "  set-int K V | set-float K V | set-string K V | get-int K | get-float K |\n"
               "  get-string K | has K | delete K | delete-all | flush | keys |\n"
               "  written (prints \"written\") | hold (waits to be killed)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  tarn::storage::SqliteStore store(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const std::string command = argv[i];
    const bool hasKey = i + 1 < argc, hasValue = i + 2 < argc;
    if (command == "set-int" && hasValue) {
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
    } else if (command == "written") {
      std::printf("written\n");
    } else if (command == "hold") {
      std::fflush(stdout);
      for (;;) pause();
    } else {
      return Usage();
    }
    std::fflush(stdout);
  }
  return 0;
}

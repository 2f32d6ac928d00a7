// A real settings store in a fresh folder for the whole test process (the shared instances of
// the game live as long as the process).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/storage.h"
#include "runtime/storage/sqlite_store.h"

namespace tarn::testing {

inline std::filesystem::path ProcessDataFolder() {
  static const std::filesystem::path folder = [] {
    auto dir =
        std::filesystem::temp_directory_path() / ("tarn-shell-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
  }();
  return folder;
}

inline storage::SqliteStore& ProcessStore() {
  static storage::SqliteStore* store = [] {
    auto* s = new storage::SqliteStore(ProcessDataFolder());
    InstallSettingsStore(s);
    return s;
  }();
  return *store;
}

}  // namespace tarn::testing

// Opening the settings database file: the checks made at open, a damaged file moved aside, a
// file that cannot be written read into memory, and an empty memory database as the last resort
// so that the game always has a store.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tarn::storage {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

struct SettingsDatabase {
  Database db;  // null only when not even an in-memory database could be opened
  bool persistent = false;
};

// Opens folder/fileName with the settings table ready, creating the folder and the file when
// missing. A file that is not a database or fails its integrity check is renamed to
// "<fileName>.damaged-<UTC time>" (with its log files) and a new one is started. When the folder
// or the file cannot be written, the database lives in memory, starting with what the file holds
// when it can be read; the file is left as it is. Each of these cases writes one line to stderr.
SettingsDatabase OpenSettingsDatabase(const std::filesystem::path& folder,
                                      const std::string& fileName);

// An in-memory copy of the settings in source (its write-ahead log included); null when source
// does not hold a sound settings table.
Database CopyIntoMemory(sqlite3* source);

}  // namespace tarn::storage

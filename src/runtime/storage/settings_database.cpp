#include "runtime/storage/settings_database.h"

#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <system_error>
#include <utility>

namespace tarn::storage {
namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value)";

enum class Outcome { kOpened, kDamaged, kUnusable };

struct Attempt {
  Database db;
  Outcome outcome = Outcome::kUnusable;
  std::string reason;
};

// Runs one statement to its end; the first column of its first row goes to firstValue.
int Run(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return rc;
  bool first = true;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    if (first && firstValue) {
      const unsigned char* text = sqlite3_column_text(raw, 0);
      *firstValue = text ? reinterpret_cast<const char*>(text) : "";
    }
    first = false;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ErrorText(sqlite3* db, int rc) {
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

Attempt Failed(Database db, int rc) {
  const int primary = rc & 0xff;
  const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  std::string reason = ErrorText(db.get(), rc);
  return {nullptr, damaged ? Outcome::kDamaged : Outcome::kUnusable, std::move(reason)};
}

// A file is ours when it holds our table, or no table at all (new or emptied).
bool HoldsOnlyOurs(sqlite3* db) {
  if (Run(db, "SELECT key, value FROM settings LIMIT 0") == SQLITE_OK) return true;
  std::string tables;
  return Run(db, "SELECT count(*) FROM sqlite_schema", &tables) == SQLITE_OK && tables == "0";
}

Attempt TryOpen(const fs::path& file) {
  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  if (opened != SQLITE_OK) return Failed(std::move(db), opened);
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Until the file is known to be sound, closing must not fold or delete its log: both belong to
  // the copy that is kept.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (sqlite3_db_readonly(raw, "main") == 1)
    return {nullptr, Outcome::kUnusable, "the file or its folder cannot be written"};

  // Checks first, changes after: a file that is not a database fails at its first read.
  std::string verdict;
  if (int rc = Run(raw, "PRAGMA integrity_check", &verdict); rc != SQLITE_OK)
    return Failed(std::move(db), rc);
  if (verdict != "ok") return {nullptr, Outcome::kDamaged, "integrity check: " + verdict};
  if (!HoldsOnlyOurs(raw)) return {nullptr, Outcome::kDamaged, "not a settings database"};

  std::string mode;
  if (int rc = Run(raw, "PRAGMA journal_mode=WAL", &mode); rc != SQLITE_OK)
    return Failed(std::move(db), rc);
  if (mode != "wal") return {nullptr, Outcome::kUnusable, "cannot keep a write-ahead log"};
  if (int rc = Run(raw, "PRAGMA synchronous=FULL"); rc != SQLITE_OK)
    return Failed(std::move(db), rc);
  if (int rc = Run(raw, kSchema); rc != SQLITE_OK) return Failed(std::move(db), rc);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {std::move(db), Outcome::kOpened, {}};
}

Database OpenInMemory() {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  if (!raw || Run(raw, kSchema) != SQLITE_OK) return nullptr;
  return db;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Renames the file (and its log files, which belong to it and must not be replayed into the new
// database) to a name not yet taken. Returns the new name, or empty when the rename failed.
fs::path MoveAside(const fs::path& file, std::error_code& ec) {
  const std::string stamp = UtcStamp();
  fs::path aside;
  for (int n = 0;; ++n) {
    aside = file;
    aside += ".damaged-" + stamp + (n ? "-" + std::to_string(n) : "");
    std::error_code ignored;
    if (!fs::exists(aside, ignored)) break;
  }
  fs::rename(file, aside, ec);
  if (ec) return {};
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path companion = file;
    companion += suffix;
    fs::path target = aside;
    target += suffix;
    std::error_code ignored;
    if (fs::exists(companion, ignored)) fs::rename(companion, target, ignored);
  }
  return aside;
}

// Opens a read-only connection: flags and, for a file name given as a URI, its query.
Database OpenForReading(const std::string& name, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READONLY | flags, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return db;
}

// "file:" URIs take '%', '?' and '#' only escaped.
std::string FileUri(const fs::path& file, const char* query) {
  std::string uri = "file:";
  for (char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?" + query;
}

// A read-only WAL database needs its shared-memory file, which a read-only folder may lack: the
// file and its log are then read from a private copy.
Database CopyThroughTemporaryFolder(const fs::path& file) {
  std::string pattern = (fs::temp_directory_path() / "tarn-settings-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return nullptr;
  const fs::path folder = pattern;
  std::error_code ec;
  fs::copy_file(file, folder / "copy.db", ec);
  fs::path log = file;
  log += "-wal";
  if (!ec) fs::copy_file(log, folder / "copy.db-wal", ec);
  Database memory;
  if (!ec) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2((folder / "copy.db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Database copy(raw);
    if (rc == SQLITE_OK) memory = CopyIntoMemory(raw);
  }
  fs::remove_all(folder, ec);
  return memory;
}

// What the file holds, read without writing to the folder; null when it cannot be read.
Database ReadSaved(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return nullptr;
  if (Database db = OpenForReading(file.string(), 0))
    if (Database memory = CopyIntoMemory(db.get())) return memory;
  fs::path log = file;
  log += "-wal";
  if (fs::exists(log, ec)) return CopyThroughTemporaryFolder(file);
  // Without a log the file holds every saved value, and nothing else writes to it meanwhile.
  if (Database db = OpenForReading(FileUri(file, "immutable=1"), SQLITE_OPEN_URI))
    return CopyIntoMemory(db.get());
  return nullptr;
}

SettingsDatabase Unwritable(const fs::path& where, const std::string& reason) {
  if (Database saved = ReadSaved(where)) {
    std::fprintf(stderr,
                 "tarn: settings store: cannot save settings in %s (%s); showing the saved ones, "
                 "changes are kept only until the game quits\n",
                 where.c_str(), reason.c_str());
    return {std::move(saved), false};
  }
  std::fprintf(stderr,
               "tarn: settings store: cannot save settings in %s (%s); settings are kept only "
               "until the game quits\n",
               where.c_str(), reason.c_str());
  return {OpenInMemory(), false};
}

}  // namespace

SettingsDatabase OpenSettingsDatabase(const fs::path& folder, const std::string& fileName) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Unwritable(folder, ec.message());

  const fs::path file = folder / fileName;
  Attempt attempt = TryOpen(file);
  if (attempt.outcome == Outcome::kDamaged) {
    std::error_code moveError;
    const fs::path aside = MoveAside(file, moveError);
    if (aside.empty())
      return Unwritable(file, attempt.reason + "; could not move it aside: " + moveError.message());
    std::fprintf(stderr,
                 "tarn: settings store: %s was damaged (%s); moved it to %s and started with "
                 "empty settings\n",
                 file.c_str(), attempt.reason.c_str(), aside.c_str());
    attempt = TryOpen(file);
  }
  if (attempt.outcome != Outcome::kOpened) return Unwritable(file, attempt.reason);
  return {std::move(attempt.db), true};
}

Database CopyIntoMemory(sqlite3* source) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database memory(raw);
  if (!raw) return nullptr;
  sqlite3_backup* backup = sqlite3_backup_init(raw, "main", source, "main");
  if (!backup) return nullptr;
  const int copied = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  std::string verdict;
  if (copied != SQLITE_DONE || Run(raw, "PRAGMA integrity_check", &verdict) != SQLITE_OK ||
      verdict != "ok" || !HoldsOnlyOurs(raw) || Run(raw, kSchema) != SQLITE_OK)
    return nullptr;
  return memory;
}

}  // namespace tarn::storage

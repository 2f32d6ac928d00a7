#include "runtime/storage/settings_database.h"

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

struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

// Runs one statement to its end; the first column of its first row goes to firstValue.
int Run(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, FinalizeStatement> stmt(raw);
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
    return {nullptr, Outcome::kUnusable, "the file is read-only"};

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

SettingsDatabase InMemory(const fs::path& where, const std::string& reason) {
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
  if (ec) return InMemory(folder, ec.message());

  const fs::path file = folder / fileName;
  Attempt attempt = TryOpen(file);
  if (attempt.outcome == Outcome::kDamaged) {
    std::error_code moveError;
    const fs::path aside = MoveAside(file, moveError);
    if (aside.empty())
      return InMemory(file, attempt.reason + "; could not move it aside: " + moveError.message());
    std::fprintf(stderr,
                 "tarn: settings store: %s was damaged (%s); moved it to %s and started with "
                 "empty settings\n",
                 file.c_str(), attempt.reason.c_str(), aside.c_str());
    attempt = TryOpen(file);
  }
  if (attempt.outcome != Outcome::kOpened) return InMemory(file, attempt.reason);
  return {std::move(attempt.db), true};
}

}  // namespace tarn::storage

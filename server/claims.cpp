/*
 * Keeps chat id claims in an SQLite table, one row per key that identity::IdKey makes of an id.
 * The constructor opens the file and brings an older table up to date in a fixed order: table,
 * time of use, index, keys. If a step fails, db_ is left null with the cause in openError_, after
 * which Check answers Failed and Expire 0. Check either proves a live claim or makes a new one,
 * and Expire deletes those unused for too long.
 */
#include "claims.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "claim_secret.h"
#include "identity/identity.h"

namespace tarn::server {
namespace {

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // A failed prepare leaves a null statement, which finalizing accepts; callers test the object
    // before use.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }
  explicit operator bool() const { return statement_ != nullptr; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

std::vector<unsigned char> Column(sqlite3_stmt* statement, int column) {
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
  // Copied because SQLite's pointer dies with the next step or finalize. An empty blob gives a
  // null pointer and length 0, hence an empty vector.
  return std::vector<unsigned char>(bytes, bytes + sqlite3_column_bytes(statement, column));
}

// SQLite's message, with the system's reason when there is one ("unable to open database file
// (Is a directory)").
std::string Cause(sqlite3* db, const char* message) {
  std::string cause = message ? message : "out of memory";
  if (const int error = db ? sqlite3_system_errno(db) : 0; error != 0)
    cause += std::string(" (") + std::strerror(error) + ")";
  return cause;
}

// Files made before claims expired lack the time of last use: every claim in them starts its
// time now, since when it was last used is not known.
const char* const kSetUp =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS claims(user_id TEXT PRIMARY KEY, salt BLOB NOT NULL,"
    " hash BLOB NOT NULL, claimed_at INTEGER NOT NULL);";
const char* const kAddUse =
    "ALTER TABLE claims ADD COLUMN used_at_ms INTEGER NOT NULL DEFAULT 0;"
    "UPDATE claims SET used_at_ms = CAST(strftime('%s', 'now') AS INTEGER) * 1000;";
const char* const kIndexUse = "CREATE INDEX IF NOT EXISTS claims_by_use ON claims(used_at_ms);";

// Files made before claims were kept by key hold exact ids: each claim moves to its key once.
// Of old claims that look alike, the first keeps the key; the others are never found again and
// expire.
bool MoveClaimsToKeys(sqlite3* db) {
  Statement version(db, "PRAGMA user_version");
  if (!version || sqlite3_step(version.get()) != SQLITE_ROW) return false;
  // A new file also starts at 0 and passes through the steps below with no ids to move.
  if (sqlite3_column_int(version.get(), 0) >= 1) return true;
  // The ids are read out in full first, since changing user_id while a select walks the same table
  // could skip or repeat rows.
  std::vector<std::string> ids;
  {
    Statement select(db, "SELECT user_id FROM claims ORDER BY claimed_at");
    if (!select) return false;
    while (sqlite3_step(select.get()) == SQLITE_ROW)
      ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0)),
                       std::size_t(sqlite3_column_bytes(select.get(), 0)));
  }
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // OR IGNORE leaves a row as it is when its key is already taken, instead of failing the whole
  // move.
  Statement move(db, "UPDATE OR IGNORE claims SET user_id = ?2 WHERE user_id = ?1");
  bool ok = bool(move);
  for (const std::string& id : ids) {
    const std::string key = identity::IdKey(id);
    if (!ok || key == id) continue;
    sqlite3_bind_text(move.get(), 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(move.get(), 2, key.data(), int(key.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(move.get()) == SQLITE_DONE;
    sqlite3_reset(move.get());
  }
  // Set inside the transaction, so the moved keys and the mark that they were moved are saved
  // together or not at all.
  ok = ok && sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr) == SQLITE_OK;
  return sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

}  // namespace

int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

ClaimStore::ClaimStore(const std::string& path, int64_t expiryMs) : expiryMs_(expiryMs) {
  // Callers build the cause before this closes the handle, because the message text can belong to
  // it. A failed open may still leave a handle to close, and closing null does nothing.
  const auto fail = [&](const std::string& cause) {
    openError_ = path + ": " + cause;
    sqlite3_close(db_);
    db_ = nullptr;
  };
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    fail(Cause(db_, db_ ? sqlite3_errmsg(db_) : nullptr));
    return;
  }
  // Waits up to two seconds for another connection's lock before giving up with a busy error.
  sqlite3_busy_timeout(db_, 2000);
  char* error = nullptr;
  const auto run = [&](const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    fail(Cause(db_, error));
    sqlite3_free(error);
    return false;
  };
  if (!run(kSetUp)) return;
  // Preparing the query is the test: it fails when the column is missing, and only then is the
  // column added. The index needs that column, so it comes after.
  if (!Statement(db_, "SELECT used_at_ms FROM claims LIMIT 0") && !run(kAddUse)) return;
  if (!run(kIndexUse)) return;
  if (!MoveClaimsToKeys(db_)) fail(Cause(db_, sqlite3_errmsg(db_)));
}

ClaimStore::~ClaimStore() {
  sqlite3_close(db_);
}

ClaimStore::Result ClaimStore::Check(const std::string& id, const std::string& secret,
                                     int64_t nowMs, const std::function<bool()>& mayClaim) {
  if (!db_) return Result::Failed;
  const std::string userId = identity::IdKey(id);

  Statement select(db_, "SELECT salt, hash, used_at_ms FROM claims WHERE user_id = ?1");
  if (!select) return Result::Failed;
  sqlite3_bind_text(select.get(), 1, userId.data(), int(userId.size()), SQLITE_TRANSIENT);
  const int step = sqlite3_step(select.get());
  if (step != SQLITE_ROW && step != SQLITE_DONE) return Result::Failed;
  // Alive while unused for less than expiryMs_, the exact opposite of the condition in Expire.
  // With an expiry of 1600 and now at 10000, a claim used at 8401 lives and one used at 8400 is
  // free again, even if no sweep has deleted it yet.
  if (step == SQLITE_ROW && nowMs - sqlite3_column_int64(select.get(), 2) < expiryMs_) {
    const int64_t usedAt = sqlite3_column_int64(select.get(), 2);
    const int matches = MatchesClaim(Column(select.get(), 0), Column(select.get(), 1), secret);
    if (matches < 0) return Result::Failed;
    if (matches == 0) return Result::Refused;
    // The time of use is written now and then, not on every hello: each write waits for the disk.
    if (nowMs - usedAt < expiryMs_ / 16) return Result::Accepted;
    // Reached once a sixteenth of the expiry has passed since the stored use. With an expiry of
    // 1600, a hello 99 ms after it writes nothing and one after 100 ms does, so a claim can expire
    // up to a sixteenth early, counted from its last hello.
    Statement touch(db_, "UPDATE claims SET used_at_ms = ?2 WHERE user_id = ?1");
    if (!touch) return Result::Failed;
    sqlite3_bind_text(touch.get(), 1, userId.data(), int(userId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(touch.get(), 2, nowMs);
    return sqlite3_step(touch.get()) == SQLITE_DONE ? Result::Accepted : Result::Failed;
  }

  // Free, or its claim has expired.
  if (!mayClaim()) return Result::Limited;
  // Nothing is hashed or written until mayClaim has agreed.
  ClaimSecret claim;
  if (!MakeClaimSecret(secret, claim)) return Result::Failed;
  // REPLACE is for an expired row still in the table, whose key would otherwise make the insert
  // fail.
  Statement insert(db_,
                   "INSERT OR REPLACE INTO claims(user_id, salt, hash, claimed_at, used_at_ms)"
                   " VALUES(?1, ?2, ?3, ?4, ?5)");
  if (!insert) return Result::Failed;
  sqlite3_bind_text(insert.get(), 1, userId.data(), int(userId.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(insert.get(), 2, claim.salt.data(), int(claim.salt.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(insert.get(), 3, claim.hash.data(), int(claim.hash.size()), SQLITE_TRANSIENT);
  // claimed_at is in seconds, while used_at_ms is in milliseconds.
  sqlite3_bind_int64(insert.get(), 4, sqlite3_int64(nowMs / 1000));
  sqlite3_bind_int64(insert.get(), 5, nowMs);
  return sqlite3_step(insert.get()) == SQLITE_DONE ? Result::Claimed : Result::Failed;
}

int ClaimStore::Expire(int64_t nowMs) {
  if (!db_) return 0;
  Statement erase(db_, "DELETE FROM claims WHERE used_at_ms <= ?1");
  if (!erase) return 0;
  sqlite3_bind_int64(erase.get(), 1, nowMs - expiryMs_);
  return sqlite3_step(erase.get()) == SQLITE_DONE ? sqlite3_changes(db_) : 0;
}

}  // namespace tarn::server

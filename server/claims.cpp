#include "claims.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <array>
#include <ctime>
#include <vector>

namespace tarn::server {
namespace {

using Digest = std::array<unsigned char, 32>;
constexpr int kSaltBytes = 16;

bool Hash(const std::vector<unsigned char>& salt, const std::string& secret, Digest& out) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (!context) return false;
  unsigned int length = 0;
  const bool ok = EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                  EVP_DigestUpdate(context, salt.data(), salt.size()) == 1 &&
                  EVP_DigestUpdate(context, secret.data(), secret.size()) == 1 &&
                  EVP_DigestFinal_ex(context, out.data(), &length) == 1 && length == out.size();
  EVP_MD_CTX_free(context);
  return ok;
}

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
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
  return std::vector<unsigned char>(bytes, bytes + sqlite3_column_bytes(statement, column));
}

}  // namespace

ClaimStore::ClaimStore(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    openError_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, 2000);
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS claims(user_id TEXT PRIMARY KEY, salt BLOB NOT NULL,"
      " hash BLOB NOT NULL, claimed_at INTEGER NOT NULL);";
  char* error = nullptr;
  if (sqlite3_exec(db_, setup, nullptr, nullptr, &error) != SQLITE_OK) {
    openError_ = error ? error : "cannot set up the claims table";
    sqlite3_free(error);
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

ClaimStore::~ClaimStore() {
  sqlite3_close(db_);
}

ClaimStore::Result ClaimStore::Check(const std::string& userId, const std::string& secret) {
  std::lock_guard lock(mutex_);
  if (!db_) return Result::Failed;

  Statement select(db_, "SELECT salt, hash FROM claims WHERE user_id = ?1");
  if (!select) return Result::Failed;
  sqlite3_bind_text(select.get(), 1, userId.data(), int(userId.size()), SQLITE_TRANSIENT);
  const int step = sqlite3_step(select.get());
  if (step == SQLITE_ROW) {
    const auto salt = Column(select.get(), 0);
    const auto stored = Column(select.get(), 1);
    Digest digest{};
    if (!Hash(salt, secret, digest) || stored.size() != digest.size()) return Result::Failed;
    return CRYPTO_memcmp(stored.data(), digest.data(), digest.size()) == 0 ? Result::Accepted
                                                                           : Result::Refused;
  }
  if (step != SQLITE_DONE) return Result::Failed;

  std::vector<unsigned char> salt(kSaltBytes);
  Digest digest{};
  if (RAND_bytes(salt.data(), kSaltBytes) != 1 || !Hash(salt, secret, digest))
    return Result::Failed;
  Statement insert(db_,
                   "INSERT INTO claims(user_id, salt, hash, claimed_at) VALUES(?1, ?2, ?3, ?4)");
  if (!insert) return Result::Failed;
  sqlite3_bind_text(insert.get(), 1, userId.data(), int(userId.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(insert.get(), 2, salt.data(), int(salt.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(insert.get(), 3, digest.data(), int(digest.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(insert.get(), 4, sqlite3_int64(std::time(nullptr)));
  return sqlite3_step(insert.get()) == SQLITE_DONE ? Result::Claimed : Result::Failed;
}

}  // namespace tarn::server

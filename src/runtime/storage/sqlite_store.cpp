#include "runtime/storage/sqlite_store.h"

#include <cstdio>
#include <utility>

#include "runtime/storage/settings_database.h"

namespace tarn::storage {
namespace {

// Leaves a shared statement ready for its next use however the current one ends; a statement
// left mid-step would hold a read transaction open.
class InUse {
 public:
  explicit InUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~InUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// SQLite binds a null pointer as NULL, so an empty key needs a real (empty) text.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

}  // namespace

struct SqliteStore::Impl {
  Database db;
  bool persistent = false;
  Statement select, upsert, exists, erase, eraseAll, keys;
  bool failureReported = false;

  Statement Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (db) sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    return Statement(stmt);
  }

  // A database replaced here closes once its statements, replaced below, are finalized
  // (sqlite3_close_v2).
  void Use(SettingsDatabase opened) {
    db = std::move(opened.db);
    persistent = opened.persistent;
    select = Prepare("SELECT value FROM settings WHERE key = ?1");
    upsert = Prepare(
        "INSERT INTO settings (key, value) VALUES (?1, ?2) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    exists = Prepare("SELECT 1 FROM settings WHERE key = ?1");
    erase = Prepare("DELETE FROM settings WHERE key = ?1");
    eraseAll = Prepare("DELETE FROM settings");
    keys = Prepare("SELECT key FROM settings ORDER BY key");
  }

  // Runs a statement that changes the table. When the file stops taking writes (a full disk, a
  // folder made read-only) the store goes on in memory from what the file holds, so that neither
  // the saved values nor this change are lost for the rest of the run; the file stays as it was.
  template <class Bind>
  void Change(Statement Impl::*which, const char* verb, std::string_view key, Bind bind) {
    for (;;) {
      sqlite3_stmt* stmt = (this->*which).get();
      if (!stmt) return;
      int rc;
      {
        InUse use(stmt);
        bind(stmt);
        rc = sqlite3_step(stmt);
      }
      if (rc == SQLITE_DONE) return;
      const std::string what =
          key.empty() ? verb : std::string(verb) + " \"" + std::string(key) + "\"";
      if (persistent) {
        if (Database memory = CopyIntoMemory(db.get())) {
          std::fprintf(stderr,
                       "tarn: settings store: could not %s (%s); changes are kept only until the "
                       "game quits\n",
                       what.c_str(), sqlite3_errmsg(db.get()));
          Use({std::move(memory), false});
          continue;
        }
        persistent = false;  // no copy could be made: the file stays in use, for reading only
      }
      if (failureReported) return;
      failureReported = true;
      std::fprintf(stderr,
                   "tarn: settings store: could not %s (%s); later failures are not reported\n",
                   what.c_str(), sqlite3_errmsg(db.get()));
      return;
    }
  }

  // The value column of key's row when it has the wanted storage class, else nullptr.
  sqlite3_stmt* Find(std::string_view key, int storageClass) const {
    if (!select) return nullptr;
    BindText(select.get(), 1, key);
    if (sqlite3_step(select.get()) != SQLITE_ROW) return nullptr;
    return sqlite3_column_type(select.get(), 0) == storageClass ? select.get() : nullptr;
  }

  template <class BindValue>
  void Write(std::string_view key, BindValue bindValue) {
    Change(&Impl::upsert, "save", key, [&](sqlite3_stmt* stmt) {
      BindText(stmt, 1, key);
      bindValue(stmt);
    });
  }
};

SqliteStore::SqliteStore(const std::filesystem::path& dataFolder)
    : impl_(std::make_unique<Impl>()) {
  impl_->Use(OpenSettingsDatabase(dataFolder, kFileName));
}

SqliteStore::~SqliteStore() = default;

int32_t SqliteStore::GetInt(std::string_view key) const {
  if (!impl_->select) return 0;
  InUse use(impl_->select.get());
  sqlite3_stmt* row = impl_->Find(key, SQLITE_INTEGER);
  if (!row) return 0;
  const sqlite3_int64 value = sqlite3_column_int64(row, 0);
  // Only this store writes the file, and it writes 32-bit values; anything wider is foreign.
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int32_t>(value);
}

float SqliteStore::GetFloat(std::string_view key) const {
  if (!impl_->select) return 0.0f;
  InUse use(impl_->select.get());
  sqlite3_stmt* row = impl_->Find(key, SQLITE_FLOAT);
  return row ? static_cast<float>(sqlite3_column_double(row, 0)) : 0.0f;
}

std::string SqliteStore::GetString(std::string_view key) const {
  if (!impl_->select) return {};
  InUse use(impl_->select.get());
  sqlite3_stmt* row = impl_->Find(key, SQLITE_TEXT);
  if (!row) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(row, 0)))
              : std::string();
}

StoredType SqliteStore::TypeOf(std::string_view key) const {
  if (!impl_->select) return StoredType::None;
  InUse use(impl_->select.get());
  BindText(impl_->select.get(), 1, key);
  if (sqlite3_step(impl_->select.get()) != SQLITE_ROW) return StoredType::None;
  switch (sqlite3_column_type(impl_->select.get(), 0)) {
    case SQLITE_INTEGER:
      return StoredType::Int;
    case SQLITE_FLOAT:
      return StoredType::Float;
    default:
      return StoredType::String;
  }
}

void SqliteStore::SetInt(std::string_view key, int32_t value) {
  impl_->Write(key, [value](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 2, value); });
}

void SqliteStore::SetFloat(std::string_view key, float value) {
  impl_->Write(key, [value](sqlite3_stmt* stmt) { sqlite3_bind_double(stmt, 2, value); });
}

void SqliteStore::SetString(std::string_view key, std::string_view value) {
  impl_->Write(key, [value](sqlite3_stmt* stmt) { BindText(stmt, 2, value); });
}

bool SqliteStore::HasKey(std::string_view key) const {
  if (!impl_->exists) return false;
  InUse use(impl_->exists.get());
  BindText(impl_->exists.get(), 1, key);
  return sqlite3_step(impl_->exists.get()) == SQLITE_ROW;
}

void SqliteStore::DeleteKey(std::string_view key) {
  impl_->Change(&Impl::erase, "delete", key, [key](sqlite3_stmt* stmt) { BindText(stmt, 1, key); });
}

void SqliteStore::DeleteAll() {
  impl_->Change(&Impl::eraseAll, "delete every key", {}, [](sqlite3_stmt*) {});
}

void SqliteStore::Flush() {
  if (impl_->persistent)
    sqlite3_wal_checkpoint_v2(impl_->db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                              nullptr);
}

bool SqliteStore::CanSave() const {
  return impl_->persistent;
}

std::vector<std::string> SqliteStore::Keys() const {
  std::vector<std::string> keys;
  if (!impl_->keys) return keys;
  InUse use(impl_->keys.get());
  while (sqlite3_step(impl_->keys.get()) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(impl_->keys.get(), 0));
    keys.emplace_back(text, static_cast<size_t>(sqlite3_column_bytes(impl_->keys.get(), 0)));
  }
  return keys;
}

}  // namespace tarn::storage

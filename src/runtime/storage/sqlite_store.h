// The settings store on an SQLite database in the game's data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage.h"

namespace tarn::storage {

// Each value is one row, committed and synced to the disk before its call returns.
class SqliteStore final : public KeyValueStore {
 public:
  static constexpr const char* kFileName = "settings.db";

  // Opens dataFolder/settings.db, creating the folder when missing. A damaged file is moved aside
  // and the store starts empty; when the folder or the file cannot be written the store starts
  // with what the file holds and keeps its values in memory for this run, as it does from the
  // first write that fails. Each case is reported in one line on stderr; none throws.
  explicit SqliteStore(const std::filesystem::path& dataFolder);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  StoredType TypeOf(std::string_view key) const override;
  int32_t GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  std::string GetString(std::string_view key) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // Writes are already durable; this folds the write-ahead log into the database file.
  void Flush() override;

  // False when the values last only until the process ends.
  bool CanSave() const override;
  // Every key held, in byte order (for tests and inspection).
  std::vector<std::string> Keys() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarn::storage

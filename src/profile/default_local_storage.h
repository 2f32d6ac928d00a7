// The store in use: values written through to the settings store, beside an index "__KEYS" of
// every key written with its type ("Coins:int,PlayerName:string").
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/storage.h"
#include "profile/local_storage.h"

namespace tarn {

class DefaultLocalStorage : public LocalStorage {
 public:
  static constexpr std::string_view _KEYS_KEY = "__KEYS";

  // On the process's settings store as installed at each call, or on the store given. Reads the
  // key index back from the store.
  DefaultLocalStorage();
  explicit DefaultLocalStorage(KeyValueStore& store);

  int32_t GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  std::string GetString(std::string_view key) const override;
  // Each setter indexes a new key, writes the value and saves.
  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  // Writes without indexing the key and without saving.
  void SetStringWithoutKey(std::string_view key, std::string_view value);

  void Initialize() override {}
  bool HasKey(std::string_view key) const override;
  void Save() override;
  bool ValidateStorage() const override { return true; }
  // Deletions are not saved by themselves; the next save or set carries them.
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // The values of the indexed keys that the store still holds, read as their indexed type.
  StorageData GetSerializedData() const override;
  StorageData GetSerializedDataForHash() const override { return {}; }

  // The key index in the order keys were first written.
  const std::vector<std::pair<std::string, std::string>>& Keys() const { return _KEYS; }

 private:
  // A key already indexed keeps its first type.
  void AddKey(std::string_view key, std::string_view type);
  void RemoveKey(std::string_view key);
  std::string SerializeKeys() const;
  void DeSerializeKeys();

  KeyValueStore& Store() const { return store_ ? *store_ : SettingsStore(); }

  KeyValueStore* store_ = nullptr;
  std::vector<std::pair<std::string, std::string>> _KEYS;
};

}  // namespace tarn

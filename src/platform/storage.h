// The device's key-value settings store: integers, floats and strings by key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

enum class StoredType { None, Int, Float, String };

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  // The type of the value a key holds (None when it holds nothing).
  virtual StoredType TypeOf(std::string_view key) const = 0;

  // A missing key (or one holding another type) reads as 0, 0.0 or "".
  virtual int32_t GetInt(std::string_view key) const = 0;
  virtual float GetFloat(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key) const = 0;

  // A write is durable when the call returns; a key holds one value of one type at a time.
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  virtual void Flush() = 0;

  // False once writes no longer reach the device (a data folder that cannot be written, a full
  // disk): the saved values still read, and changes last until the game quits.
  virtual bool CanSave() const { return true; }
};

// The process's store, installed by the runtime before any scene starts.
KeyValueStore& SettingsStore();
void InstallSettingsStore(KeyValueStore* store);

// The folder for the game's own files (catalogue caches and the like), with a trailing '/'.
const std::string& PersistentDataPath();
void SetPersistentDataPath(std::string path);

// Read-only resources shipped with the game (assets/). Returns false when the file is missing.
bool ReadResource(std::string_view relativePath, std::string& contents);
std::string ResourcePath(std::string_view relativePath);

}  // namespace tarn

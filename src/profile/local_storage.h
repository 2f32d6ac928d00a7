// The game's typed key-value store: integers, floats and strings, with booleans (1 and 0) and
// string arrays (joined with the separator) encoded on top. One shared instance.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace tarn {

// Key to value (an integer, a float or a string) for inspection.
using StorageData = std::map<std::string, Json, std::less<>>;

class LocalStorage {
 public:
  static constexpr int32_t DEFAULT_INT = 0;
  static constexpr float DEFAULT_FLOAT = 0.0f;
  static constexpr std::string_view DEFAULT_STRING = "";
  static constexpr std::string_view TYPE_INT = "int";
  static constexpr std::string_view TYPE_FLOAT = "float";
  static constexpr std::string_view TYPE_STRING = "string";

  virtual ~LocalStorage() = default;

  // The shared store, created on the settings store on first use and kept to the end.
  static LocalStorage& Instance();

  virtual char SEPARATOR() const { return ','; }

  virtual int32_t GetInt(std::string_view key) const = 0;
  virtual float GetFloat(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key) const = 0;
  // None for an empty or missing text; otherwise the pieces between separators, empty ones kept.
  virtual std::optional<std::vector<std::string>> GetStringArray(std::string_view key) const;
  // Only a stored 1 is true.
  virtual bool GetBool(std::string_view key) const;
  virtual int32_t GetIntOrDefault(std::string_view key) const;
  virtual float GetFloatOrDefault(std::string_view key) const;
  virtual std::string GetStringOrDefault(std::string_view key) const;
  virtual bool GetBoolOrDefault(std::string_view key) const;

  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void SetStringArray(std::string_view key, const std::vector<std::string>& values);
  virtual void SetBool(std::string_view key, bool value);
  virtual void Increment(std::string_view key);
  virtual void Decrement(std::string_view key);

  virtual void Initialize() = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void Save() = 0;
  // No digest is kept anywhere: this only saves.
  virtual void SaveWithHash();
  virtual bool ValidateStorage() const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  virtual StorageData GetSerializedData() const = 0;
  virtual StorageData GetSerializedDataForHash() const = 0;

  // "{ "key": value, ... }" with numbers bare and everything else quoted, nothing escaped.
  std::string GetSerializedDataJSON() const;
  static std::string GetSerializedDataJSON(const StorageData& data);
  std::string GetSerializeDataForHashJSON() const;

 private:
  static std::unique_ptr<LocalStorage> _Instance;
};

}  // namespace tarn

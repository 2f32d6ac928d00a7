// A second back end keeping every value in one JSON file in the data folder. Nothing selects it.
#pragma once

#include <optional>
#include <string>

#include "profile/local_storage.h"

namespace tarn {

class JSONLocalStorage : public LocalStorage {
 public:
  // The data folder followed by "systemfile.sf".
  static std::string FILE_PATH();
  // Shared by every instance; none until Initialize has run.
  static std::optional<Json> DATA;

  JSONLocalStorage() { Initialize(); }

  int32_t GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  // A missing key reads as "".
  std::string GetString(std::string_view key) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;

  void Initialize() override;
  bool HasKey(std::string_view key) const override;
  void Save() override { WriteDataToFile(); }
  bool ValidateStorage() const override { return true; }
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  StorageData GetSerializedData() const override;
  StorageData GetSerializedDataForHash() const override { return GetSerializedData(); }

  virtual void ReadDataFromFile();
  // An empty or missing text gives an empty map; text that is not a JSON object gives none.
  virtual void Deserialize(const std::optional<std::string>& data);
  virtual void WriteDataToFile();
  virtual std::optional<std::string> Serialize(const std::optional<Json>& data) const;
  virtual const Json* Get(std::string_view key) const;

 private:
  void Store(std::string_view key, Json value);
};

}  // namespace tarn

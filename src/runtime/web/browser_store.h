// The settings store kept by the browser (localStorage of the page's origin): every value one
// entry "tarn/KEY" holding a tagged text ("i:12", "f:0.5", "s:text"), written before the call
// returns, so it survives a reload. Read once at start; reads come from memory.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "platform/storage.h"

namespace tarn::web {

class BrowserStore final : public KeyValueStore {
 public:
  BrowserStore();

  StoredType TypeOf(std::string_view key) const override;
  int32_t GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  std::string GetString(std::string_view key) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override { return values_.contains(key); }
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Flush() override {}
  // False once the browser refused a write (storage full or switched off): the values then
  // last until the page closes.
  bool CanSave() const override { return canSave_; }

 private:
  using Value = std::variant<int32_t, float, std::string>;
  void Put(std::string_view key, Value value, const std::string& tagged);

  std::map<std::string, Value, std::less<>> values_;
  bool canSave_ = true;
};

}  // namespace tarn::web

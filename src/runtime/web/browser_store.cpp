/*
 * Mirrors the page's saved settings in a map and keeps the two in step. The constructor fills the
 * map from one JSON object of tagged texts, and the getters then look at nothing else. The three
 * setters go through Put, which changes the map first and the page's copy second. canSave_ is
 * shared by the writing and deleting calls: the first refusal clears it, nothing here sets it
 * again, and later changes stay in the map.
 */
#include "runtime/web/browser_store.h"

#include <charconv>
#include <cstdlib>
#include <memory>

#include "platform/json.h"
#include "runtime/engine/engine.h"
#include "runtime/web/browser_bridge.h"

namespace tarn::web {
namespace {

// Succeeds only if the number takes up the whole text: "12" is read, while "12x" stops early, and
// an empty or out-of-range text reports an error.
template <class T>
bool ReadNumber(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

std::string FloatText(float value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

BrowserStore::BrowserStore() {
  const std::unique_ptr<char, decltype(&std::free)> saved(tarn_web_store_load(), &std::free);
  // With exceptions turned off, broken JSON gives a discarded value; that is no object, so the
  // store starts empty.
  const Json all = Json::parse(saved ? saved.get() : "{}", nullptr, false);
  if (!all.is_object()) return;
  for (const auto& [key, entry] : all.items()) {
    if (!entry.is_string()) continue;
    const std::string& tagged = entry.get_ref<const std::string&>();
    // substr throws when it starts past the end, so the offset is held to the length: a
    // one-character text gives an empty view.
    const std::string_view text =
        std::string_view(tagged).substr(std::min<size_t>(2, tagged.size()));
    int32_t whole = 0;
    float number = 0;
    // Only the first two characters count as the tag: the string "i:5" is saved as "s:i:5" and
    // comes back as a string, not as the number 5.
    if (tagged.starts_with("s:"))
      values_.emplace(key, std::string(text));
    else if (tagged.starts_with("i:") && ReadNumber(text, whole))
      values_.emplace(key, whole);
    else if (tagged.starts_with("f:") && ReadNumber(text, number))
      values_.emplace(key, number);
    else
      engine::LogLine("settings: the saved value of \"" + key + "\" is unreadable; dropped");
  }
}

StoredType BrowserStore::TypeOf(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return StoredType::None;
  if (std::holds_alternative<int32_t>(it->second)) return StoredType::Int;
  if (std::holds_alternative<float>(it->second)) return StoredType::Float;
  return StoredType::String;
}

// No conversion between types: a key holding a float reads as 0 here, just like a missing key.
int32_t BrowserStore::GetInt(std::string_view key) const {
  const auto it = values_.find(key);
  const auto* value = it == values_.end() ? nullptr : std::get_if<int32_t>(&it->second);
  return value ? *value : 0;
}

float BrowserStore::GetFloat(std::string_view key) const {
  const auto it = values_.find(key);
  const auto* value = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
  return value ? *value : 0.0f;
}

std::string BrowserStore::GetString(std::string_view key) const {
  const auto it = values_.find(key);
  const auto* value = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return value ? *value : std::string();
}

// The map is updated before the page is asked, so the new value can be read even when saving
// fails. The refusal is logged once, as canSave_ then ends later calls early.
void BrowserStore::Put(std::string_view key, Value value, const std::string& tagged) {
  values_.insert_or_assign(std::string(key), std::move(value));
  if (!canSave_) return;
  if (tarn_web_store_set(std::string(key).c_str(), tagged.c_str())) return;
  canSave_ = false;
  engine::LogLine("settings: the browser refused to save; changes last until the page closes");
}

void BrowserStore::SetInt(std::string_view key, int32_t value) {
  Put(key, value, "i:" + std::to_string(value));
}

void BrowserStore::SetFloat(std::string_view key, float value) {
  Put(key, value, "f:" + FloatText(value));
}

void BrowserStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value), "s:" + std::string(value));
}

// The page is asked even if the map lacks the key, since an entry the constructor dropped as
// unreadable may still be stored there.
void BrowserStore::DeleteKey(std::string_view key) {
  if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
  if (canSave_ && !tarn_web_store_delete(std::string(key).c_str())) canSave_ = false;
}

void BrowserStore::DeleteAll() {
  values_.clear();
  if (canSave_ && !tarn_web_store_clear()) canSave_ = false;
}

}  // namespace tarn::web

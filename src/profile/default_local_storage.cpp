/*
 * Passes typed values through to a key-value store and keeps an index of keys and their types
 * beside them. Construction reads the index text back into _KEYS; after that the list in memory is
 * the one searched, and adding or removing a key rewrites the text. A setter indexes the key,
 * writes the value and then flushes, so one flush covers both. GetSerializedData walks the index
 * to learn which getter suits each key.
 */
#include "profile/default_local_storage.h"

#include <algorithm>

#include "profile/save_notice.h"

namespace tarn {
namespace {

// A linear search over a vector, which keeps the keys in the order they were first written.
auto FindKey(auto& index, std::string_view key) {
  return std::find_if(index.begin(), index.end(),
                      [&](const auto& entry) { return entry.first == key; });
}

}  // namespace

DefaultLocalStorage::DefaultLocalStorage() {
  DeSerializeKeys();
}

DefaultLocalStorage::DefaultLocalStorage(KeyValueStore& store) : store_(&store) {
  DeSerializeKeys();
}

int32_t DefaultLocalStorage::GetInt(std::string_view key) const {
  return Store().GetInt(key);
}

float DefaultLocalStorage::GetFloat(std::string_view key) const {
  return Store().GetFloat(key);
}

std::string DefaultLocalStorage::GetString(std::string_view key) const {
  return Store().GetString(key);
}

void DefaultLocalStorage::SetInt(std::string_view key, int32_t value) {
  AddKey(key, TYPE_INT);
  Store().SetInt(key, value);
  Save();
}

void DefaultLocalStorage::SetFloat(std::string_view key, float value) {
  AddKey(key, TYPE_FLOAT);
  Store().SetFloat(key, value);
  Save();
}

void DefaultLocalStorage::SetString(std::string_view key, std::string_view value) {
  AddKey(key, TYPE_STRING);
  Store().SetString(key, value);
  Save();
}

void DefaultLocalStorage::SetStringWithoutKey(std::string_view key, std::string_view value) {
  Store().SetString(key, value);
}

bool DefaultLocalStorage::HasKey(std::string_view key) const {
  return Store().HasKey(key);
}

void DefaultLocalStorage::Save() {
  Store().Flush();
  TellIfProgressCannotBeSaved(Store());
}

void DefaultLocalStorage::DeleteKey(std::string_view key) {
  RemoveKey(key);
  Store().DeleteKey(key);
}

void DefaultLocalStorage::DeleteAll() {
  // No index text is written here, since it lives in the same store as the values being dropped.
  _KEYS.clear();
  Store().DeleteAll();
}

StorageData DefaultLocalStorage::GetSerializedData() const {
  StorageData data;
  for (const auto& [key, type] : _KEYS) {
    // Without this test, an indexed key that the store lacks would be listed with whatever its
    // getter returns.
    if (!HasKey(key)) continue;
    if (type == TYPE_INT)
      data[key] = GetInt(key);
    else if (type == TYPE_FLOAT)
      data[key] = GetFloat(key);
    else if (type == TYPE_STRING)
      data[key] = GetString(key);
  }
  return data;
}

void DefaultLocalStorage::AddKey(std::string_view key, std::string_view type) {
  // Leaving early also spares rewriting the index text each time a known key is set.
  if (FindKey(_KEYS, key) != _KEYS.end()) return;
  _KEYS.emplace_back(key, type);
  // SetString would list the index under its own key and flush before the value is written.
  SetStringWithoutKey(_KEYS_KEY, SerializeKeys());
}

void DefaultLocalStorage::RemoveKey(std::string_view key) {
  auto entry = FindKey(_KEYS, key);
  if (entry == _KEYS.end()) return;
  _KEYS.erase(entry);
  // Removing the last key stores an empty text, which DeSerializeKeys reads as one entry without a
  // colon and skips.
  SetStringWithoutKey(_KEYS_KEY, SerializeKeys());
}

std::string DefaultLocalStorage::SerializeKeys() const {
  std::string text;
  for (const auto& [key, type] : _KEYS) {
    if (!text.empty()) text += SEPARATOR();
    text += key + ':' + type;
  }
  return text;
}

// An entry without a colon, or a key seen before, cannot have been written by this store; it is
// skipped (and dropped from the index at its next rewrite) rather than trusted.
void DefaultLocalStorage::DeSerializeKeys() {
  if (!Store().HasKey(_KEYS_KEY)) return;
  const std::string text = Store().GetString(_KEYS_KEY);
  size_t start = 0;
  // With "Coins:int,PlayerName:string" the first entry ends at 9 and the next starts at 10. The
  // last one ends at the text's size, 27, so start becomes 28 and the loop stops.
  while (start <= text.size()) {
    size_t end = text.find(SEPARATOR(), start);
    if (end == std::string::npos) end = text.size();
    const std::string_view entry = std::string_view(text).substr(start, end - start);
    start = end + 1;
    const size_t colon = entry.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = entry.substr(0, colon);
    std::string_view type = entry.substr(colon + 1);
    // Whatever follows a second colon is cut off: "a:int:x" gives the type "int".
    type = type.substr(0, type.find(':'));
    // The views point into the local text; emplace_back copies them into strings that outlive it.
    if (FindKey(_KEYS, key) == _KEYS.end()) _KEYS.emplace_back(key, type);
  }
}

}  // namespace tarn

/*
 * Builds the wider operations of the store on the typed reads and writes that a back end supplies:
 * booleans become integers, arrays become joined text, and counters are a read followed by a set.
 * As these end in SetInt or SetString, saving and key bookkeeping follow the back end's own rules.
 * The shared instance is created here too. The JSON text for inspection comes from passing a back
 * end's map to the static GetSerializedDataJSON.
 */
#include "profile/local_storage.h"

#include <charconv>

#include "profile/default_local_storage.h"

namespace tarn {
namespace {

// Numbers as their shortest decimal text; a float widened to double keeps its float spelling.
std::string NumberText(const Json& value) {
  if (!value.is_number_float()) return value.dump();
  const double number = value.get<double>();
  // The shortest text of a double takes at most 24 characters, so to_chars cannot run out of room.
  char text[64];
  const float narrow = static_cast<float>(number);
  // A double that survives the trip through float is printed as a float: 0.1f, held as
  // 0.10000000149011612, gives "0.1".
  const auto end = static_cast<double>(narrow) == number
                       ? std::to_chars(text, text + sizeof text, narrow).ptr
                       : std::to_chars(text, text + sizeof text, number).ptr;
  return std::string(text, end);
}

}  // namespace

std::unique_ptr<LocalStorage> LocalStorage::_Instance;

LocalStorage& LocalStorage::Instance() {
  // Construction already reads the key index, so the settings store must be usable by the first
  // call.
  if (!_Instance) _Instance = std::make_unique<DefaultLocalStorage>();
  return *_Instance;
}

std::optional<std::vector<std::string>> LocalStorage::GetStringArray(std::string_view key) const {
  const std::string text = GetString(key);
  if (text.empty()) return std::nullopt;
  std::vector<std::string> values;
  size_t start = 0;
  for (size_t end; (end = text.find(SEPARATOR(), start)) != std::string::npos; start = end + 1)
    values.push_back(text.substr(start, end - start));
  // The last piece has no separator after it. "a,,b" gives "a" and "" in the loop and "b" here,
  // one piece more than there are separators.
  values.push_back(text.substr(start));
  return values;
}

bool LocalStorage::GetBool(std::string_view key) const {
  return GetInt(key) == 1;
}

int32_t LocalStorage::GetIntOrDefault(std::string_view key) const {
  // Testing the key first makes the default independent of what a back end's getter gives for a
  // missing key.
  return HasKey(key) ? GetInt(key) : DEFAULT_INT;
}

float LocalStorage::GetFloatOrDefault(std::string_view key) const {
  return HasKey(key) ? GetFloat(key) : DEFAULT_FLOAT;
}

std::string LocalStorage::GetStringOrDefault(std::string_view key) const {
  return HasKey(key) ? GetString(key) : std::string(DEFAULT_STRING);
}

bool LocalStorage::GetBoolOrDefault(std::string_view key) const {
  return HasKey(key) && GetInt(key) == 1;
}

void LocalStorage::SetStringArray(std::string_view key, const std::vector<std::string>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += SEPARATOR();
    text += values[i];
  }
  // An empty list is stored as an empty text, which GetStringArray reads back as none.
  SetString(key, text);
}

void LocalStorage::SetBool(std::string_view key, bool value) {
  SetInt(key, value ? 1 : 0);
}

// A count at its limit stays there rather than wrapping to the other end.
void LocalStorage::Increment(std::string_view key) {
  // A missing key counts from 0, so the first Increment stores 1 and a first Decrement stores -1.
  const int32_t value = GetIntOrDefault(key);
  SetInt(key, value == INT32_MAX ? value : value + 1);
}

void LocalStorage::Decrement(std::string_view key) {
  const int32_t value = GetIntOrDefault(key);
  SetInt(key, value == INT32_MIN ? value : value - 1);
}

void LocalStorage::SaveWithHash() {
  Save();
}

std::string LocalStorage::GetSerializedDataJSON() const {
  return GetSerializedDataJSON(GetSerializedData());
}

std::string LocalStorage::GetSerializeDataForHashJSON() const {
  // With DefaultLocalStorage the map for hashing is empty, so the text is just the braces with two
  // spaces between them.
  return GetSerializedDataJSON(GetSerializedDataForHash());
}

// The map is ordered by key, so equal contents give equal text. Coins 5 and Name "Al" become {
// "Coins":5, "Name":"Al" }.
std::string LocalStorage::GetSerializedDataJSON(const StorageData& data) {
  std::string text = "{ ";
  bool first = true;
  for (const auto& [key, value] : data) {
    if (!first) text += ", ";
    first = false;
    text += '"' + key + "\":";
    if (value.is_number())
      text += NumberText(value);
    else
      text += '"' + (value.is_string() ? value.get<std::string>() : value.dump()) + '"';
  }
  return text + " }";
}

}  // namespace tarn

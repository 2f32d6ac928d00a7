/*
 * Keeps all values in one JSON object, the static DATA, and mirrors it to a file. Initialize fills
 * DATA from the file through Deserialize, and since each constructor calls it, a new instance
 * reloads the data for the others too. Setters go through Store, which changes DATA and rewrites
 * the whole file, while reads look only at DATA through Get. File failures are logged to stderr
 * and not reported to the caller.
 */
#include "profile/json_local_storage.h"

#include <cstdio>
#include <filesystem>

#include "platform/storage.h"
#include "profile/util.h"

namespace tarn {
namespace {

void LogFailure(const char* where, const std::string& message) {
  std::fprintf(stderr, "[JSONLocalStorage] Error in %s - %s\n", where, message.c_str());
}

}  // namespace

std::optional<Json> JSONLocalStorage::DATA;

std::string JSONLocalStorage::FILE_PATH() {
  return PersistentDataPath() + "systemfile.sf";
}

void JSONLocalStorage::Initialize() {
  ReadDataFromFile();
  // Deserialize leaves DATA untouched when the text is not a JSON object, so on a first load there
  // can still be none.
  if (!DATA) DATA = Json::object();
}

void JSONLocalStorage::ReadDataFromFile() {
  const std::string path = FILE_PATH();
  std::error_code ec;
  // The error_code form makes a failed check count as no file instead of throwing.
  const bool exists = std::filesystem::exists(path, ec);
  const std::optional<std::string> text = exists ? Util::ReadTextFromFile(path) : std::nullopt;
  // A file that does not exist yet is an ordinary start and is not logged.
  if (exists && !text) LogFailure("ReadDataFromFile", "cannot read " + path);
  Deserialize(text);
}

void JSONLocalStorage::Deserialize(const std::optional<std::string>& data) {
  if (!data || data->empty()) {
    DATA = Json::object();
    return;
  }
  std::optional<Json> parsed = ParseJson(*data);
  if (parsed && parsed->is_object()) DATA = std::move(parsed);
}

std::optional<std::string> JSONLocalStorage::Serialize(const std::optional<Json>& data) const {
  if (!data) return std::nullopt;
  // Replacement instead of an exception for text that is not valid UTF-8.
  return data->dump(-1, ' ', false, Json::error_handler_t::replace);
}

void JSONLocalStorage::WriteDataToFile() {
  const std::optional<std::string> text = Serialize(DATA);
  // An empty object still serializes to "{}", so DeleteAll does write the file; only absent data
  // leaves it alone.
  if (!text || text->empty()) return;
  if (std::string error; !Util::WriteTextToFile(FILE_PATH(), *text, error))
    LogFailure("WriteDataToFile", error);
}

// The pointer leads into DATA and holds only until that member is erased or DATA is replaced, so
// the getters copy the value at once.
const Json* JSONLocalStorage::Get(std::string_view key) const {
  if (!DATA) return nullptr;
  auto it = DATA->find(key);
  return it == DATA->end() ? nullptr : &*it;
}

int32_t JSONLocalStorage::GetInt(std::string_view key) const {
  const Json* value = Get(key);
  if (!value || !value->is_number()) return DEFAULT_INT;
  const double number = value->get<double>();
  // The range is tested before the cast because converting an out-of-range double to an integer is
  // undefined. The negated form also turns NaN away. A fraction in range is truncated, 2.9 to 2.
  if (!(number >= INT32_MIN && number <= INT32_MAX)) return DEFAULT_INT;
  return value->is_number_integer() ? static_cast<int32_t>(value->get<int64_t>())
                                    : static_cast<int32_t>(number);
}

float JSONLocalStorage::GetFloat(std::string_view key) const {
  const Json* value = Get(key);
  return value && value->is_number() ? value->get<float>() : DEFAULT_FLOAT;
}

std::string JSONLocalStorage::GetString(std::string_view key) const {
  const Json* value = Get(key);
  if (!value) return std::string(DEFAULT_STRING);
  // A value of another type reads as its JSON text, so 5 stored by SetInt comes back as "5".
  return value->is_string() ? value->get<std::string>() : value->dump();
}

void JSONLocalStorage::Store(std::string_view key, Json value) {
  if (!DATA) DATA = Json::object();
  (*DATA)[std::string(key)] = std::move(value);
  Save();
}

void JSONLocalStorage::SetInt(std::string_view key, int32_t value) {
  Store(key, value);
}

void JSONLocalStorage::SetFloat(std::string_view key, float value) {
  // Json holds floats as double, so 0.1f is written as 0.10000000149011612; GetFloat narrows it
  // back to the same float.
  Store(key, value);
}

void JSONLocalStorage::SetString(std::string_view key, std::string_view value) {
  Store(key, std::string(value));
}

bool JSONLocalStorage::HasKey(std::string_view key) const {
  return Get(key) != nullptr;
}

void JSONLocalStorage::DeleteKey(std::string_view key) {
  // A missing key costs no file write, and passing this test also proves that DATA is set for the
  // erase.
  if (!HasKey(key)) return;
  DATA->erase(std::string(key));
  Save();
}

void JSONLocalStorage::DeleteAll() {
  DATA = Json::object();
  Save();
}

StorageData JSONLocalStorage::GetSerializedData() const {
  // The map holds copies ordered by key, so changing it does not affect DATA.
  StorageData copy;
  if (DATA)
    for (const auto& [key, value] : DATA->items()) copy[key] = value;
  return copy;
}

}  // namespace tarn

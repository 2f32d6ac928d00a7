/*
 * Implements the id, sound, file, JSON and logging helpers of Util, which keep no state of their
 * own. JSON loading goes from raw text through an optional decoder to ParseJson, and whatever goes
 * wrong on the way comes back as an empty optional. Saving runs the other way and ends in
 * WriteTextToFile, which swaps the finished file into place.
 */
#include "profile/util.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio.h"
#include "platform/storage.h"
#include "profile/local_storage.h"
#include "profile/local_storage_keys.h"

namespace tarn {

constexpr size_t kIdDigits = 6;

// "Ann123456" has 9 characters, so the first 9 - 6 = 3 give "Ann" and getPlayerID returns
// "123456". For "12345" the name is empty and the id is the whole text.
std::string Util::getPlayerName(std::string_view sFrdId) {
  return std::string(sFrdId.substr(0, sFrdId.size() > kIdDigits ? sFrdId.size() - kIdDigits : 0));
}

std::string Util::getPlayerID(std::string_view sFrdId) {
  return std::string(sFrdId.size() > kIdDigits ? sFrdId.substr(sFrdId.size() - kIdDigits) : sFrdId);
}

void Util::PlaySoundClipFromResource(std::string_view pathWithName) {
  if (!LocalStorage::Instance().GetBool(LocalStorageKeys::IS_GAME_SOUND_FX)) return;
  // The stem drops folders and extension, so "sounds/KILL_SOUND" plays as "KILL_SOUND".
  Audio().PlayOneShot(std::filesystem::path(pathWithName).stem().string(), 1);
}

// Time zones are whole minutes away from UTC, so the local millisecond is the UTC one.
unsigned Util::CurrentMillisecond() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<unsigned>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000);
}

std::optional<std::string> Util::ReadTextFromFile(const std::string& filePath) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(filePath, ec)) return std::nullopt;
  std::ifstream in(filePath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a file that could not be opened. An empty file still passes, because inserting nothing
  // sets the fail bit on text and not on in, so the caller gets an empty string.
  if (!in) return std::nullopt;
  return std::move(text).str();
}

bool Util::WriteTextToFile(const std::string& filePath, std::string_view text, std::string& error) {
  const std::string partial = filePath + ".partial";
  {
    // The inner block closes the stream before the rename. The flush pushes buffered bytes out
    // first, so that a failed write shows in the check below.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      error = "cannot write " + partial;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(partial, filePath, ec);
  if (!ec) return true;
  // The message is taken before the clean-up, because remove overwrites ec.
  error = ec.message();
  std::filesystem::remove(partial, ec);
  return false;
}

std::optional<Json> Util::DeSerializeJsonDocFromCacheOrResource(const std::string& resourceName) {
  // The path is joined without a separator, so PersistentDataPath() has to end in one. A cached
  // file that does not parse to an object also falls through to the resource.
  if (std::optional<Json> cached = DeSerializeJsonDocFromFile(PersistentDataPath() + resourceName))
    return cached;
  return DeSerializeJsonDocFromResource(resourceName);
}

std::optional<Json> Util::DeSerializeJsonDocFromFile(const std::string& filePath,
                                                     const TextCoder& decodeMethod) {
  std::optional<std::string> text = ReadTextFromFile(filePath);
  if (!text) return std::nullopt;
  if (decodeMethod && !text->empty()) text = decodeMethod(*text);
  // Covers both an empty file, which is never handed to the decoder, and a decoder that returns
  // nothing.
  if (text->empty()) return std::nullopt;
  std::optional<Json> document = ParseJson(*text);
  if (!document || !document->is_object()) return std::nullopt;
  return document;
}

std::optional<Json> Util::DeSerializeJsonDocFromResource(const std::string& resourceName) {
  const std::optional<std::string> text =
      ReadTextFromResource("catalogues/" + resourceName + ".json");
  if (!text) return std::nullopt;
  std::optional<Json> document = ParseJson(*text);
  if (!document || !document->is_object()) return std::nullopt;
  return document;
}

std::optional<std::string> Util::ReadTextFromResource(const std::string& resourceName) {
  std::string contents;
  if (!ReadResource(resourceName, contents)) return std::nullopt;
  return contents;
}

std::optional<std::vector<uint8_t>> Util::ReadBytesFromResource(const std::string& resourceName) {
  const std::optional<std::string> contents = ReadTextFromResource(resourceName);
  if (!contents) return std::nullopt;
  return std::vector<uint8_t>(contents->begin(), contents->end());
}

bool Util::SerializeJsonDocToFile(const std::string& filePath, const std::optional<Json>& jsonDoc,
                                  const TextCoder& encodeMethod) {
  if (!jsonDoc) return false;
  // Writes compact JSON. With the replace handler, invalid UTF-8 in a string becomes U+FFFD, where
  // the default handler would throw.
  std::string text = jsonDoc->dump(-1, ' ', false, Json::error_handler_t::replace);
  if (encodeMethod) text = encodeMethod(text);
  // An empty encoder result stops here, before the existing file is touched.
  if (text.empty()) return false;
  std::string error;
  if (WriteTextToFile(filePath, text, error)) return true;
  std::fprintf(stderr, "[Util] Error in persisting file: %s\n", error.c_str());
  return false;
}

void Util::Log(std::string_view message) {
  DebugLog(message);
}

void Util::Log(std::string_view message, const Object* context) {
  std::string name;
  // A null context fails both casts and leaves the name empty, so the message is logged without
  // the parentheses.
  if (const auto* object = dynamic_cast<const GameObject*>(context))
    name = object->name();
  else if (const auto* component = dynamic_cast<const Component*>(context))
    name = component->name();
  DebugLog(name.empty() ? std::string(message) : std::string(message) + " (" + name + ")");
}

void Util::LogError(std::string_view message) {
  DebugLog("error: " + std::string(message));
}

}  // namespace tarn

/*
 * Holds the process-wide settings store, audio device, device, data path and resource roots in
 * file-level variables. The accessors return whatever was installed, or a built-in static
 * fallback, so callers get a usable reference at any time. Resource lookups refuse paths that are
 * absolute or contain "..", then try the roots in order. The root list starts empty, so nothing is
 * found until SetResourceRoots has run.
 */
#include "runtime/engine/services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <variant>

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/storage.h"

namespace tarn {
namespace {

// Each caller passes its own flag, so each missing service is reported once per process.
void WarnOnce(bool& warned, const char* what) {
  if (warned) return;
  warned = true;
  std::fprintf(stderr, "tarn: no %s installed; using a harmless stand-in\n", what);
}

// Keeps values for this process only: the stand-in until a runtime installs the real store.
class MemoryStore final : public KeyValueStore {
 public:
  // The answer follows the last Set on the key, because each Set replaces both the value and its
  // type.
  StoredType TypeOf(std::string_view key) const override {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return StoredType::None;
    return std::visit(
        [](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int32_t>) return StoredType::Int;
          if constexpr (std::is_same_v<T, float>) return StoredType::Float;
          return StoredType::String;
        },
        it->second);
  }
  int32_t GetInt(std::string_view key) const override { return Get<int32_t>(key); }
  float GetFloat(std::string_view key) const override { return Get<float>(key); }
  std::string GetString(std::string_view key) const override { return Get<std::string>(key); }
  void SetInt(std::string_view key, int32_t value) override { values_[std::string(key)] = value; }
  void SetFloat(std::string_view key, float value) override { values_[std::string(key)] = value; }
  void SetString(std::string_view key, std::string_view value) override {
    values_[std::string(key)] = std::string(value);
  }
  bool HasKey(std::string_view key) const override { return values_.contains(std::string(key)); }
  void DeleteKey(std::string_view key) override { values_.erase(std::string(key)); }
  void DeleteAll() override { values_.clear(); }
  void Flush() override {}

 private:
  // A missing key and a value of another type both give T's zero value, with no conversion: after
  // SetInt with 5, GetFloat on the same key returns 0. get_if reports a mismatch as null, where
  // std::get would throw.
  template <class T>
  T Get(std::string_view key) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return T{};
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : T{};
  }
  std::map<std::string, std::variant<int32_t, float, std::string>, std::less<>> values_;
};

class SilentAudio final : public AudioDevice {
 public:
  void PlayOneShot(std::string_view, float) override {}
  // Ids still differ from one another, starting at 1, although nothing plays.
  int OpenSource() override { return next_++; }
  void CloseSource(int) override {}
  void Play(int, std::string_view, bool, float) override {}
  void Stop(int) override {}
  void SetVolume(int, float) override {}
  std::string Playing(int) const override { return {}; }

 private:
  int next_ = 1;
};

class OfflineDevice final : public Device {
 public:
  bool IsNetworkReachable() const override { return false; }
  void OpenURL(std::string_view) override {}
  void SetKeepScreenAwake(bool) override {}
  // Ends the process at once with status 0. Static destructors run, but the caller's stack is not
  // unwound.
  void Quit() override { std::exit(0); }
};

// A resource path names a file under a root: an absolute path or a ".." would reach past it.
bool StaysInsideTheRoots(std::string_view relativePath) {
  const std::filesystem::path path(relativePath);
  if (path.empty() || path.has_root_path()) return false;
  // Whole path parts are compared, so "a..b/c" passes, while "a/../b" is refused even though it
  // would end up inside.
  return std::ranges::none_of(path, [](const std::filesystem::path& part) { return part == ".."; });
}

// None of these three is owned: the installer must keep the object alive while it is installed.
// Null selects the fallback.
KeyValueStore* installedStore = nullptr;
AudioDevice* installedAudio = nullptr;
Device* installedDevice = nullptr;
std::string persistentDataPath = "./";
std::vector<std::string> resourceRoots;

}  // namespace

// Values written to the fallback stay there; installing a store later does not carry them over.
KeyValueStore& SettingsStore() {
  static bool warned = false;
  static MemoryStore fallback;
  if (installedStore) return *installedStore;
  WarnOnce(warned, "settings store");
  return fallback;
}
void InstallSettingsStore(KeyValueStore* store) {
  installedStore = store;
}

// Unlike the store and the device, the silent fallback is used without a warning.
AudioDevice& Audio() {
  static SilentAudio fallback;
  return installedAudio ? *installedAudio : fallback;
}
void InstallAudio(AudioDevice* device) {
  installedAudio = device;
}

Device& CurrentDevice() {
  static bool warned = false;
  static OfflineDevice fallback;
  if (installedDevice) return *installedDevice;
  WarnOnce(warned, "device");
  return fallback;
}
void InstallDevice(Device* device) {
  installedDevice = device;
}

const std::string& PersistentDataPath() {
  return persistentDataPath;
}
void SetPersistentDataPath(std::string path) {
  // Keeps the trailing slash that the initial "./" also has, so a file name can be appended
  // directly: "data" becomes "data/".
  if (path.empty() || path.back() != '/') path += '/';
  persistentDataPath = std::move(path);
}

std::string ResourcePath(std::string_view relativePath) {
  if (!StaysInsideTheRoots(relativePath)) return {};
  // The first root holding a regular file of that name wins, so earlier roots override later ones.
  for (const std::string& root : resourceRoots) {
    std::filesystem::path candidate = std::filesystem::path(root) / relativePath;
    // With an error code, a root that can't be examined counts as a miss instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

// contents changes only on success. An empty file is a success with empty contents, and binary
// mode keeps the bytes as stored.
bool ReadResource(std::string_view relativePath, std::string& contents) {
  const std::string path = ResourcePath(relativePath);
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  contents = std::move(text).str();
  return true;
}

namespace engine {

void SetResourceRoots(std::vector<std::string> roots) {
  resourceRoots = std::move(roots);
}
const std::vector<std::string>& ResourceRoots() {
  return resourceRoots;
}

std::string ResourceFolder(std::string_view relative) {
  if (!StaysInsideTheRoots(relative)) return {};
  for (const std::string& root : resourceRoots) {
    const std::filesystem::path candidate = std::filesystem::path(root) / relative;
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
  }
  return {};
}

std::vector<std::string> DefaultResourceRoots(const std::string& executablePath) {
  std::vector<std::string> roots;
  // A non-empty variable replaces the other sources entirely. Its folders are not checked for
  // existence, and empty pieces are dropped: "a::b" gives a and b.
  if (const char* env = std::getenv("TARN_ASSETS_DIRS"); env && *env) {
    std::stringstream list(env);
    for (std::string item; std::getline(list, item, ':');)
      if (!item.empty()) roots.push_back(item);
    return roots;
  }
#ifdef TARN_BUILD_ASSETS_DIRS
  std::stringstream compiled(TARN_BUILD_ASSETS_DIRS);
  for (std::string item; std::getline(compiled, item, ':');) {
    std::error_code ec;
    // Compiled-in folders may be absent on the machine running the program, so only existing ones
    // count; when none is left, the folder beside the executable is used.
    if (!item.empty() && std::filesystem::is_directory(item, ec)) roots.push_back(item);
  }
  if (!roots.empty()) return roots;
#endif
  // For "bin/game" this gives "bin/assets".
  roots.push_back((std::filesystem::path(executablePath).parent_path() / "assets").string());
  return roots;
}

}  // namespace engine
}  // namespace tarn

/*
 * Wipes a device's data folder and writes a finished profile into a new store there, so that a
 * game started on the folder finds its player already set up.
 */
#include "seeded_device.h"

#include <filesystem>

#include "profile/default_local_storage.h"
#include "profile/local_storage_keys.h"
#include "runtime/storage/sqlite_store.h"

namespace tarn::testing {

void SeedDevice(const Device& device) {
  std::filesystem::remove_all(device.dataDir);
  std::filesystem::create_directories(device.dataDir);
  storage::SqliteStore store(device.dataDir);
  DefaultLocalStorage local(store);
  local.SetString(LocalStorageKeys::PLAYER_NAME, device.name);
  local.SetBool(LocalStorageKeys::IS_PROFILE_INIT, true);
  local.SetString(LocalStorageKeys::PLAYER_UID, device.id);
  local.SetBool("IsShowPrivacy", false);  // seen on the first visit of the menu
  // Without friends the key stays absent instead of holding an empty list.
  if (!device.friends.empty())
    local.SetStringArray(LocalStorageKeys::PLAYER_FRIENDS_LIST, device.friends);
}

}  // namespace tarn::testing

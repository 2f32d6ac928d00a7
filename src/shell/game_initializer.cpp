/*
 * Fills in the long-lived objects a scene lacks, by walking the rows in order. Awake and Start
 * both make the pass, and the name check keeps the second from duplicating the first.
 */
#include "shell/game_initializer.h"

#include "platform/storage.h"
#include "profile/save_notice.h"

namespace tarn {

void GameInitializer::Awake() {
  CreateMissing();
  TellIfProgressCannotBeSaved(SettingsStore());
}

std::vector<GameInitializer::Row> GameInitializer::DefaultRows() {
  return {{"GameManager", "GameManager"},
          {"AdMobAndroidManager", "AdMobAndroidManager"},
          {"ChatManager_p10", "ChatManager_p10"},
          {"LoopBGSoundManager", "LoopBGSoundManager"}};
}

void GameInitializer::CreateMissing() {
  for (const Row& row : rows) CreateMissing(row);
}

void GameInitializer::CreateMissing(const Row& row) {
  if (row.templateName.empty() || Find(row.objectName)) return;
  if (!IsTemplateRegistered(row.templateName)) return;
  if (GameObject* made = Instantiate(row.templateName)) {
    // The name has to be the row's own, because the next pass looks the object up by it.
    made->SetName(row.objectName);
    made->transform.localPosition = {};
  }
}

}  // namespace tarn

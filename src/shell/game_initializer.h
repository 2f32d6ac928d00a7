// The start-up step every scene holds: it creates the long-lived objects that do not exist yet,
// each from its template and under its fixed name, in a fixed order.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace tarn {

class GameInitializer : public Component {
 public:
  struct Row {
    std::string objectName;
    std::string templateName;  // empty: nothing to create
  };

  // "GameManager", "AdMobAndroidManager", "ChatManager_p10", "LoopBGSoundManager", in that order.
  std::vector<Row> rows = DefaultRows();

  // Also tells the player, before anything else, when nothing of this run can be saved.
  void Awake() override;
  void Start() override { CreateMissing(); }

  static std::vector<Row> DefaultRows();
  // A template that is not registered counts as not set.
  void CreateMissing();
  // The same rule for one row: made at the origin when no active object has the row's name.
  static void CreateMissing(const Row& row);
};

}  // namespace tarn

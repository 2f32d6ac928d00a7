/*
 * One process-wide flag silences later calls, whichever store they pass; it is set only when
 * saving fails.
 */
#include "profile/save_notice.h"

#include "platform/alerts.h"

namespace tarn {

void TellIfProgressCannotBeSaved(const KeyValueStore& store) {
  static bool told = false;
  if (told || store.CanSave()) return;
  told = true;
  ShowAlert("Cannot save", "Your progress cannot be saved: the data folder cannot be written.",
            {"OK"});
}

}  // namespace tarn

// Telling the player that the settings store has stopped saving, once a run, instead of letting
// every change be dropped at the next start without a word.
#pragma once

#include "platform/storage.h"

namespace tarn {

// The first time store cannot save, a native alert with one button says so; later calls do
// nothing.
void TellIfProgressCannotBeSaved(const KeyValueStore& store);

}  // namespace tarn

// The one utility that needs the sound switches of the shell.
#include <filesystem>

#include "platform/audio.h"
#include "profile/util.h"
#include "shell/settings.h"

namespace tarn {

void Util::PlaySoundClipFromResource(std::string_view pathWithName) {
  if (!Settings::get().isGameSoundFX()) return;
  Audio().PlayOneShot(std::filesystem::path(pathWithName).stem().string(), 1);
}

}  // namespace tarn

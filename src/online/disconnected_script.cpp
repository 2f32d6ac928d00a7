/*
 * Wires the panel's OK button at start; a tap leaves any online room before the main menu's load
 * begins, and a missing button or sound manager is skipped.
 */
#include "online/disconnected_script.h"

#include "platform/multiplayer.h"
#include "shell/constants.h"
#include "shell/settings.h"

namespace tarn {

void DisconnectedScript::Start() {
  if (m_OkButton) m_OkButton->AddOnClick(this, &DisconnectedScript::OkButtonOnTap);
}

void DisconnectedScript::OkButtonOnTap(GameObject*) {
  if (Settings::isOnLineMode && MultiplayerService().InRoom()) MultiplayerService().LeaveRoom();
  if (_SoundManager) _SoundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  StartCoroutine(Constants::LoadScene(0, std::string(Constants::MainMenu)));
}

}  // namespace tarn

/*
 * Slides the settings panel between its place at the origin and a spot 1500 units above it, and
 * passes taps on the switches to the shared sound-switch functions. Each activation of the object
 * replays the entry through OnEnable, while a closing tap starts the ClosedCreen coroutine, which
 * slides the panel out and then deactivates the object.
 */
#include "shell/setting_screen.h"

#include "platform/device.h"
#include "shell/bind_taps.h"
#include "shell/sound_switches.h"

namespace tarn {
namespace {

constexpr Vector3 kOutOfSight{0, 1500, 0};

}  // namespace

void SettingScreen::Start() {
  // May be null; ToggleMusic then flips the switch and its sprite without starting or stopping a
  // track.
  loop_BG_Sound_Manager = FindMusicPlayer();
  BindTaps(this, {
                     {m_SFXButton, &SettingScreen::SFXButtonOnTap},
                     {m_MusicButton, &SettingScreen::MusicButtonOnTap},
                     {m_RateUs, &SettingScreen::RateUsOnTap},
                     {m_ClosedButton, &SettingScreen::ClosedButtonOnTap},
                     {m_ClosedOverLayButton, &SettingScreen::ClosedButtonOnTap},
                 });
  ShowSoundSwitches(m_SFXButton.get(), m_MusicButton.get());
}

void SettingScreen::OnEnable() {
  if (!m_MoveingScreen) return;
  // Set on every activation, because a close deactivates the object 0.1 s before its 0.5 s slide
  // is due to end.
  m_MoveingScreen->transform.localPosition = kOutOfSight;
  TweenPosition::Begin(m_MoveingScreen.get(), 0.3f, {0, 0, 0})->method = Ease::EaseInOut;
}

void SettingScreen::SFXButtonOnTap(GameObject*) {
  ToggleSoundFX(soundManager.get(), m_SFXButton.get());
}

void SettingScreen::MusicButtonOnTap(GameObject*) {
  ToggleMusic(soundManager.get(), loop_BG_Sound_Manager.get(), m_MusicButton.get());
}

void SettingScreen::RateUsOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  RateUs();
}

void SettingScreen::RateUs() {
  CurrentDevice().OpenURL(strRateUsLink);
}

void SettingScreen::ClosedButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  StartCoroutine(ClosedCreen());
}

Routine SettingScreen::ClosedCreen() {
  co_await NextFrame{};
  if (m_MoveingScreen)
    TweenPosition::Begin(m_MoveingScreen.get(), 0.5f, kOutOfSight)->method = Ease::EaseInOut;
  // Hidden while the slide is still finishing.
  co_await WaitForSeconds{0.4f};
  gameObject()->SetActive(false);
}

}  // namespace tarn

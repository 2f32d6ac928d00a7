/*
 * Plays a component's clip through an audio source opened on the first Play and closed in
 * OnDestroy; while source_ is 0 there is none, and Stop and SetVolume make no call to the audio
 * service.
 */
#include <algorithm>

#include "platform/audio.h"

namespace tarn {

void AudioSource::Play() {
  if (source_ == 0) source_ = Audio().OpenSource();
  Audio().Play(source_, clip, loop, volume);
}

void AudioSource::Stop() {
  if (source_ != 0) Audio().Stop(source_);
}

bool AudioSource::isPlaying() const {
  return source_ != 0 && !Audio().Playing(source_).empty();
}

void AudioSource::SetVolume(float value) {
  volume = std::clamp(value, 0.0f, 1.0f);
  if (source_ != 0) Audio().SetVolume(source_, volume);
}

void AudioSource::PlayOneShot(std::string_view oneShot, float volumeScale) {
  Audio().PlayOneShot(oneShot, std::clamp(volume * volumeScale, 0.0f, 1.0f));
}

void AudioSource::OnDestroy() {
  if (source_ != 0) Audio().CloseSource(source_);
  source_ = 0;
}

}  // namespace tarn

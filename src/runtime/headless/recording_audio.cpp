/*
 * Keeps a count of one-shot plays per clip and a small state record per open source, and answers
 * queries from them. OpenSource creates the record that Play, Stop and SetVolume then change, and
 * CloseSource drops it.
 */
#include "runtime/headless/recording_audio.h"

#include <algorithm>
#include <charconv>

namespace tarn::headless {
namespace {

// Volumes are kept as a real device would apply them.
float Clamped(float volume) {
  return std::clamp(volume, 0.0f, 1.0f);
}

// N for "track_N", else -1.
int TrackNumber(std::string_view clip) {
  constexpr std::string_view kPrefix = "track_";
  if (!clip.starts_with(kPrefix) || clip.size() == kPrefix.size()) return -1;
  int number = -1;
  const char* end = clip.data() + clip.size();
  const auto [stop, error] = std::from_chars(clip.data() + kPrefix.size(), end, number);
  // The whole rest must be a number: "track_3" gives 3, "track_3b" gives -1.
  return error == std::errc() && stop == end ? number : -1;
}

}  // namespace

void RecordingAudio::PlayOneShot(std::string_view clip, float) {
  auto it = oneShots_.find(clip);
  // The string key is built only on a clip's first play; later lookups use the view directly.
  if (it == oneShots_.end()) it = oneShots_.emplace(std::string(clip), 0).first;
  ++it->second;
}

int RecordingAudio::OpenSource() {
  // Ids are not reused, so a late call naming a closed source can't reach a newer one.
  const int id = nextSource_++;
  sources_[id] = SourceState{};
  return id;
}

void RecordingAudio::CloseSource(int source) {
  sources_.erase(source);
}

void RecordingAudio::Play(int source, std::string_view clip, bool loop, float volume) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  // Replaces the whole state, including any earlier volume. An empty clip leaves the source open
  // but not playing.
  it->second = SourceState{std::string(clip), loop, Clamped(volume), !clip.empty()};
}

void RecordingAudio::Stop(int source) {
  if (auto it = sources_.find(source); it != sources_.end()) it->second.playing = false;
}

void RecordingAudio::SetVolume(int source, float volume) {
  if (auto it = sources_.find(source); it != sources_.end()) it->second.volume = Clamped(volume);
}

std::string RecordingAudio::Playing(int source) const {
  auto it = sources_.find(source);
  return it != sources_.end() && it->second.playing ? it->second.clip : std::string();
}

int RecordingAudio::OneShotCount(std::string_view clip) const {
  auto it = oneShots_.find(clip);
  return it == oneShots_.end() ? 0 : it->second;
}

int RecordingAudio::MusicTrackPlaying() const {
  for (const auto& [id, state] : sources_)
    if (state.playing && state.loop && TrackNumber(state.clip) >= 0) return TrackNumber(state.clip);
  return -1;
}

}  // namespace tarn::headless

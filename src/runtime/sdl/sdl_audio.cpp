#include "runtime/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace tarn::sdl {
namespace {

constexpr int kRate = 44100;         // the rate the clips are rendered at
constexpr int kBufferFrames = 1024;  // about 23 ms: taps still feel immediate
constexpr int kOneShotGroup = 1;
// One-shots start with this many channels and grow in steps up to the cap; a clip asked for
// when every one of them is busy is dropped, as it would be lost in the din anyway.
constexpr int kOneShotStep = 16;
constexpr int kOneShotCap = 128;

int MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

void SdlAudio::ChunkFree::operator()(Mix_Chunk* chunk) const {
  Mix_FreeChunk(chunk);
}

SdlAudio::SdlAudio(const std::filesystem::path& soundsFolder) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "tarn: no audio device (%s); playing without sound\n", SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
    std::fprintf(stderr, "tarn: no audio device (%s); playing without sound\n", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  oneShotChannels_ = kOneShotStep;
  Mix_AllocateChannels(oneShotChannels_);
  Mix_GroupChannels(0, oneShotChannels_ - 1, kOneShotGroup);
  LoadClips(soundsFolder);
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  clips_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::LoadClips(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".wav") continue;
    Mix_Chunk* chunk = Mix_LoadWAV(entry.path().c_str());
    if (!chunk) {
      std::fprintf(stderr, "tarn: cannot load sound %s (%s)\n", entry.path().c_str(),
                   Mix_GetError());
      continue;
    }
    clips_[entry.path().stem().string()].reset(chunk);
  }
  if (clips_.empty()) std::fprintf(stderr, "tarn: no sounds found in %s\n", folder.c_str());
}

Mix_Chunk* SdlAudio::Clip(std::string_view clip) {
  if (auto it = clips_.find(clip); it != clips_.end()) return it->second.get();
  if (unknownClips_.emplace(clip).second)
    std::fprintf(stderr, "tarn: no sound named \"%.*s\"\n", static_cast<int>(clip.size()),
                 clip.data());
  return nullptr;
}

int SdlAudio::FreeOneShotChannel() {
  const int channel = Mix_GroupAvailable(kOneShotGroup);
  if (channel != -1 || oneShotChannels_ >= kOneShotCap) return channel;
  // Source channels may sit between the one-shot ones; new channels always go at the end.
  const int first = Mix_AllocateChannels(-1);
  Mix_AllocateChannels(first + kOneShotStep);
  Mix_GroupChannels(first, first + kOneShotStep - 1, kOneShotGroup);
  oneShotChannels_ += kOneShotStep;
  return first;
}

int SdlAudio::SourceChannel() {
  if (!spareSourceChannels_.empty()) {
    const int channel = spareSourceChannels_.back();
    spareSourceChannels_.pop_back();
    return channel;
  }
  const int channel = Mix_AllocateChannels(-1);
  Mix_AllocateChannels(channel + 1);
  return channel;
}

void SdlAudio::PlayOneShot(std::string_view clip, float volume) {
  if (!open_) return;
  Mix_Chunk* chunk = Clip(clip);
  if (!chunk) return;
  const int channel = FreeOneShotChannel();
  if (channel == -1) return;
  Mix_Volume(channel, MixVolume(volume));
  Mix_PlayChannel(channel, chunk, 0);
}

int SdlAudio::OpenSource() {
  const int id = nextSource_++;
  Source source;
  if (open_) {
    source.channel = SourceChannel();
    Mix_Volume(source.channel, MIX_MAX_VOLUME);
  }
  sources_[id] = std::move(source);
  return id;
}

void SdlAudio::CloseSource(int source) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  if (open_) {
    Mix_HaltChannel(it->second.channel);
    spareSourceChannels_.push_back(it->second.channel);
  }
  sources_.erase(it);
}

void SdlAudio::Play(int source, std::string_view clip, bool loop, float volume) {
  auto it = sources_.find(source);
  if (it == sources_.end() || !open_) return;
  const int channel = it->second.channel;
  Mix_HaltChannel(channel);
  it->second.clip.clear();
  Mix_Chunk* chunk = Clip(clip);
  if (!chunk) return;
  Mix_Volume(channel, MixVolume(volume));
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) == channel) it->second.clip = clip;
}

void SdlAudio::Stop(int source) {
  auto it = sources_.find(source);
  if (it != sources_.end() && open_) Mix_HaltChannel(it->second.channel);
}

void SdlAudio::SetVolume(int source, float volume) {
  auto it = sources_.find(source);
  if (it != sources_.end() && open_) Mix_Volume(it->second.channel, MixVolume(volume));
}

std::string SdlAudio::Playing(int source) const {
  auto it = sources_.find(source);
  if (it == sources_.end() || !open_ || !Mix_Playing(it->second.channel)) return {};
  return it->second.clip;
}

}  // namespace tarn::sdl

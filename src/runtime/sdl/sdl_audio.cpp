#include "runtime/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <utility>

namespace tarn::sdl {
namespace {

constexpr int kRate = 44100;         // the rate the clips are rendered at
constexpr int kBufferFrames = 1024;  // about 23 ms: taps still feel immediate
constexpr int kOneShotGroup = 1;
// One-shots start with this many channels and grow in steps up to the cap; a clip asked for
// when every one of them is busy is dropped, as it would be lost in the din anyway.
constexpr int kOneShotStep = 16;
constexpr int kOneShotCap = 128;
// Clips longer than this (about 6 s) are read again when next played instead of kept.
constexpr Uint32 kKeptClipBytes = 1 << 20;
constexpr size_t kEarlyOneShots = 8;

int MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

void SdlAudio::ChunkFree::operator()(Mix_Chunk* chunk) const {
  Mix_FreeChunk(chunk);
}

SdlAudio::SdlAudio(const std::filesystem::path& soundsFolder, Opening opening) {
  FindClips(soundsFolder);
  pending_ = true;
  if (opening == Opening::Now) Open();
}

void SdlAudio::Open() {
  if (!pending_) return;
  pending_ = false;
  std::vector<OneShot> early = std::exchange(earlyOneShots_, {});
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
  for (auto& [id, source] : sources_) {
    source.channel = SourceChannel();
    Mix_Volume(source.channel, MixVolume(source.volume));
    if (!source.clip.empty()) StartOnChannel(source);
  }
  for (const OneShot& shot : early) PlayOneShot(shot.clip, shot.volume);
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  clips_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::FindClips(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".wav")
      files_[entry.path().stem().string()] = entry.path();
  if (files_.empty()) std::fprintf(stderr, "tarn: no sounds found in %s\n", folder.c_str());
}

Mix_Chunk* SdlAudio::Clip(std::string_view clip) {
  if (auto it = clips_.find(clip); it != clips_.end()) return it->second.get();
  if (unknownClips_.contains(clip)) return nullptr;
  const auto file = files_.find(clip);
  Mix_Chunk* chunk = file == files_.end() ? nullptr : Mix_LoadWAV(file->second.c_str());
  if (chunk) {
    clips_[std::string(clip)].reset(chunk);
  } else if (file == files_.end()) {
    std::fprintf(stderr, "tarn: no sound named \"%.*s\"\n", static_cast<int>(clip.size()),
                 clip.data());
  } else {
    std::fprintf(stderr, "tarn: cannot load sound %s (%s)\n", file->second.c_str(), Mix_GetError());
  }
  if (!chunk) unknownClips_.emplace(clip);
  return chunk;
}

void SdlAudio::ReleaseUnplayed() {
  const int channels = Mix_AllocateChannels(-1);
  for (auto it = clips_.begin(); it != clips_.end();) {
    bool playing = false;
    if (it->second->alen > kKeptClipBytes)
      for (int channel = 0; channel < channels && !playing; ++channel)
        playing = Mix_Playing(channel) && Mix_GetChunk(channel) == it->second.get();
    else
      playing = true;  // short clips are kept
    it = playing ? std::next(it) : clips_.erase(it);
  }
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
  if (pending_ && earlyOneShots_.size() < kEarlyOneShots)
    earlyOneShots_.push_back({std::string(clip), volume});
  if (!open_) return;
  Mix_Chunk* chunk = Clip(clip);
  if (!chunk) return;
  const int channel = FreeOneShotChannel();
  if (channel == -1) return;
  Mix_Volume(channel, MixVolume(volume));
  Mix_PlayChannel(channel, chunk, 0);
  ReleaseUnplayed();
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
  if (it == sources_.end() || !(open_ || pending_)) return;
  Source& played = it->second;
  played.clip = clip;
  played.loop = loop;
  played.volume = volume;
  if (!open_) return;
  Mix_HaltChannel(played.channel);
  Mix_Volume(played.channel, MixVolume(volume));
  StartOnChannel(played);
  ReleaseUnplayed();
}

void SdlAudio::StartOnChannel(Source& source) {
  Mix_Chunk* chunk = Clip(source.clip);
  if (!chunk || Mix_PlayChannel(source.channel, chunk, source.loop ? -1 : 0) != source.channel)
    source.clip.clear();
}

void SdlAudio::Stop(int source) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  if (pending_) it->second.clip.clear();
  if (!open_) return;
  Mix_HaltChannel(it->second.channel);
  ReleaseUnplayed();
}

void SdlAudio::SetVolume(int source, float volume) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  it->second.volume = volume;
  if (open_) Mix_Volume(it->second.channel, MixVolume(volume));
}

std::string SdlAudio::Playing(int source) const {
  auto it = sources_.find(source);
  if (it == sources_.end()) return {};
  if (pending_) return it->second.clip;  // it sounds as soon as the device opens
  if (!open_ || !Mix_Playing(it->second.channel)) return {};
  return it->second.clip;
}

}  // namespace tarn::sdl

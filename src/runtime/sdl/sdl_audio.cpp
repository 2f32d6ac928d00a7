/*
 * Plays clips through SDL_mixer, whose own thread reads the chunks and streams held here. Until
 * Open runs, one-shots are queued and sources only note what they should play; Open then sets up
 * the channels and starts both. Long clips on a source play a silent carrier chunk whose samples
 * an effect overwrites from the stream, and other clips play as chunks read whole. A channel has
 * to be halted before its stream is freed. If no device opens, neither open_ nor pending_ is set,
 * and the playing calls return early.
 */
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
// Clips longer than this (about 6 s) are streamed, or read again when next played instead of kept.
constexpr Uint32 kKeptClipBytes = 1 << 20;
// While the device is pending this many one-shots are queued; later ones are dropped.
constexpr size_t kEarlyOneShots = 8;

int MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// A channel effect, run on the mixer's thread: the carrier's silence becomes the stream's samples.
void FillFromStream(int, void* samples, int length, void* stream) {
  // The stream pointer is the one given to Mix_RegisterEffect, so the stream must live until its
  // channel is halted.
  static_cast<WavStream*>(stream)->Fill(static_cast<Uint8*>(samples), length);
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
  // Only the first call gets further, so a device that failed to open is not tried again.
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
  // Set before the queued sounds are started below, as PlayOneShot returns without it.
  open_ = true;
  int rate = kRate, channels = 2;
  Uint16 format = MIX_DEFAULT_FORMAT;
  Mix_QuerySpec(&rate, &format, &channels);
  // One buffer in the format the mixer really uses: 1024 frames of 2 channels at 16 bits are 4096
  // bytes. Silence in unsigned 8-bit samples is 0x80, not 0.
  carrierSamples_.assign(
      static_cast<size_t>(kBufferFrames * channels * SDL_AUDIO_BITSIZE(format) / 8),
      format == AUDIO_U8 ? 0x80 : 0);
  // The chunk points into carrierSamples_ without copying it, so that vector must not be resized
  // or freed while the carrier lives.
  carrier_.reset(
      Mix_QuickLoad_RAW(carrierSamples_.data(), static_cast<Uint32>(carrierSamples_.size())));
  oneShotChannels_ = kOneShotStep;
  Mix_AllocateChannels(oneShotChannels_);
  Mix_GroupChannels(0, oneShotChannels_ - 1, kOneShotGroup);
  // Sources opened early still have channel -1. They get theirs after the one-shot group has taken
  // 0 to 15, so the first is 16.
  for (auto& [id, source] : sources_) {
    source.channel = SourceChannel();
    Mix_Volume(source.channel, MixVolume(source.volume));
    if (!source.clip.empty()) StartOnChannel(source);
  }
  for (const OneShot& shot : early) PlayOneShot(shot.clip, shot.volume);
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  // Stops the mixer reading before the chunks are freed, and they are freed while the mixer is
  // still open.
  Mix_HaltChannel(-1);
  clips_.clear();
  carrier_.reset();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::FindClips(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".wav")
      files_[entry.path().stem().string()] = {entry.path(),
                                              entry.file_size(error) > kKeptClipBytes};
  if (files_.empty()) std::fprintf(stderr, "tarn: no sounds found in %s\n", folder.c_str());
}

Mix_Chunk* SdlAudio::Clip(std::string_view clip) {
  if (auto it = clips_.find(clip); it != clips_.end()) return it->second.get();
  // A name that failed once is not tried or logged again.
  if (unknownClips_.contains(clip)) return nullptr;
  const auto file = files_.find(clip);
  Mix_Chunk* chunk = file == files_.end() ? nullptr : Mix_LoadWAV(file->second.path.c_str());
  if (chunk) {
    clips_[std::string(clip)].reset(chunk);
  } else if (file == files_.end()) {
    std::fprintf(stderr, "tarn: no sound named \"%.*s\"\n", static_cast<int>(clip.size()),
                 clip.data());
  } else {
    std::fprintf(stderr, "tarn: cannot load sound %s (%s)\n", file->second.path.c_str(),
                 Mix_GetError());
  }
  if (!chunk) unknownClips_.emplace(clip);
  return chunk;
}

void SdlAudio::ReleaseUnplayed() {
  const int channels = Mix_AllocateChannels(-1);
  for (auto it = clips_.begin(); it != clips_.end();) {
    bool playing = false;
    // Measured on the samples in memory, not the file. A channel can still name its last chunk
    // after it has stopped, so both checks are needed. Callers start their new clip first, which
    // keeps it from being erased here.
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
  // With 16 one-shot channels and 2 sources, first is 18 and the group gains 18 to 33; channel 18
  // is free at once.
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
  // Channels count from 0, so the old count is the new channel's number.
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
  // The channel still has the volume of the last one-shot it played.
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
    Mix_HaltChannel(it->second.channel);  // the mixer lets go of the stream first
    spareSourceChannels_.push_back(it->second.channel);
  }
  sources_.erase(it);
}

void SdlAudio::Play(int source, std::string_view clip, bool loop, float volume) {
  auto it = sources_.find(source);
  if (it == sources_.end() || !(open_ || pending_)) return;
  Source& played = it->second;
  // Noted even while the device is pending, for Open to start.
  played.clip = clip;
  played.loop = loop;
  played.volume = volume;
  if (!open_) return;
  // StartOnChannel frees the old stream, which the mixer's thread may be reading until this halt.
  Mix_HaltChannel(played.channel);
  Mix_Volume(played.channel, MixVolume(volume));
  StartOnChannel(played);
  ReleaseUnplayed();
}

void SdlAudio::StartOnChannel(Source& source) {
  source.stream.reset();  // its channel is halted
  const auto file = files_.find(source.clip);
  // A stream that cannot be opened falls through to reading the clip whole. One that opens but
  // cannot start on its channel still counts as handled, with the source's clip cleared.
  if (file != files_.end() && file->second.isLong && StartStream(source, file->second)) return;
  Mix_Chunk* chunk = Clip(source.clip);
  if (!chunk || Mix_PlayChannel(source.channel, chunk, source.loop ? -1 : 0) != source.channel)
    source.clip.clear();
}

bool SdlAudio::StartStream(Source& source, const ClipFile& file) {
  SDL_AudioSpec output{};
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&output.freq, &format, &channels);
  output.format = format;
  output.channels = static_cast<Uint8>(channels);
  std::string why;
  source.stream = WavStream::Open(file.path, output, why);
  if (!source.stream) {
    std::fprintf(stderr, "tarn: cannot stream sound %s (%s); reading it whole\n", file.path.c_str(),
                 why.c_str());
    return false;
  }
  source.stream->Restart(source.loop);
  // Played once, the carrier repeats until the clip has been heard whole (within one buffer).
  const Uint64 carrierBytes = carrier_->alen;
  // The mixer counts repeats after the first pass, hence the final - 1. A clip of 10000 output
  // bytes over a 4096-byte carrier needs 3 passes, so loops is 2.
  const int loops =
      source.loop
          ? -1
          : static_cast<int>((source.stream->OutputBytes() + carrierBytes - 1) / carrierBytes) - 1;
  // Registered on the halted channel, the effect is in place for the first samples mixed.
  if (!Mix_RegisterEffect(source.channel, FillFromStream, nullptr, source.stream.get()) ||
      Mix_PlayChannel(source.channel, carrier_.get(), loops) != source.channel) {
    Mix_HaltChannel(source.channel);
    source.stream.reset();
    source.clip.clear();
  }
  return true;
}

void SdlAudio::Stop(int source) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  // Otherwise Open would start the clip after all.
  if (pending_) it->second.clip.clear();
  if (!open_) return;
  Mix_HaltChannel(it->second.channel);
  it->second.stream.reset();
  ReleaseUnplayed();
}

void SdlAudio::SetVolume(int source, float volume) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  // Kept for Open to apply when the source has no channel yet.
  it->second.volume = volume;
  if (open_) Mix_Volume(it->second.channel, MixVolume(volume));
}

size_t SdlAudio::SampleBytesHeld() const {
  size_t bytes = carrierSamples_.size();
  for (const auto& [name, chunk] : clips_) bytes += chunk->alen;
  for (const auto& [id, source] : sources_)
    if (source.stream) bytes += source.stream->BytesHeld();
  return bytes;
}

std::string SdlAudio::Playing(int source) const {
  auto it = sources_.find(source);
  if (it == sources_.end()) return {};
  if (pending_) return it->second.clip;  // it sounds as soon as the device opens
  // A clip that has run out leaves its name in the source, so the channel is asked whether it
  // still sounds.
  if (!open_ || !Mix_Playing(it->second.channel)) return {};
  return it->second.clip;
}

}  // namespace tarn::sdl

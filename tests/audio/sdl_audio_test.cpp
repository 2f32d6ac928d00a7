// The SDL_mixer device for real, on SDL's dummy output: the clips load, sources and one-shots
// share the mixer as the game needs, and a machine without sound stays quiet and safe.
#include "runtime/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "sound_clips.h"

namespace tarn::sdl {
namespace {

using tarn::test::kClips;

class SdlAudioTest : public testing::Test {
 protected:
  // SDL reads this variable when its audio starts, so it has to be set before a test makes its
  // SdlAudio. The 1 overwrites an existing value, including the one the test without a device
  // leaves behind.
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

// Counts each place where the part occurs, so several on one line all count; passing "\n" gives
// the number of lines.
int CountLines(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST_F(SdlAudioTest, LoadsEveryRenderedClip) {
  SdlAudio audio(TARN_SOUNDS_DIR);
  ASSERT_TRUE(audio.IsOpen());
  for (const auto& clip : kClips) EXPECT_TRUE(audio.HasClip(clip.name)) << clip.name;
}

TEST_F(SdlAudioTest, LoopingSourcesSoundTogetherAndOneShotsLeaveThemAlone) {
  SdlAudio audio(TARN_SOUNDS_DIR);
  ASSERT_TRUE(audio.IsOpen());
  const int music = audio.OpenSource();
  const int nearTimer = audio.OpenSource();
  const int farTimer = audio.OpenSource();
  audio.Play(music, "track_0", true, 0.3f);
  audio.Play(nearTimer, "TIMER_TICK", true, 0);
  audio.Play(farTimer, "TIMER_TICK", true, 0);
  audio.SetVolume(nearTimer, 0.6f);
  // Far more overlapping effects than the mixer starts with: none may take a source's channel.
  for (int i = 0; i < 40; ++i) audio.PlayOneShot("WINNING_SOUND", 1);
  // Passing -1 counts the playing channels of the whole mixer: 3 sources and 40 one-shots. A
  // source at volume 0 still holds its channel and is counted.
  EXPECT_EQ(Mix_Playing(-1), 43);
  EXPECT_EQ(audio.Playing(music), "track_0");
  EXPECT_EQ(audio.Playing(nearTimer), "TIMER_TICK");
  EXPECT_EQ(audio.Playing(farTimer), "TIMER_TICK");

  audio.Stop(nearTimer);
  EXPECT_EQ(audio.Playing(nearTimer), "");
  EXPECT_EQ(audio.Playing(farTimer), "TIMER_TICK");
  audio.Play(music, "track_1", true, 0.3f);
  EXPECT_EQ(audio.Playing(music), "track_1");
  // The capture only keeps the expected message about the unknown clip out of the test's output.
  testing::internal::CaptureStderr();
  audio.Play(music, "NO_SUCH_SOUND", true, 0.3f);  // replaces the track with nothing
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(audio.Playing(music), "");
  audio.CloseSource(farTimer);
  EXPECT_EQ(audio.Playing(farTimer), "");
  // By now one timer is stopped, the other closed and the music source has no clip, so just the 40
  // one-shots are left. WINNING_SOUND has to last longer than the steps above for this to hold.
  EXPECT_EQ(Mix_Playing(-1), 40);
}

TEST_F(SdlAudioTest, SourceIdsAreNeverReusedButChannelsAre) {
  SdlAudio audio(TARN_SOUNDS_DIR);
  ASSERT_TRUE(audio.IsOpen());
  const int first = audio.OpenSource();
  audio.Play(first, "track_0", true, 1);
  audio.CloseSource(first);
  // Passing -1 changes nothing and returns the number of channels. The same number after the next
  // OpenSource shows that the closed source's channel was taken again.
  const int channels = Mix_AllocateChannels(-1);
  const int second = audio.OpenSource();
  EXPECT_NE(second, first);
  EXPECT_EQ(Mix_AllocateChannels(-1), channels);
  audio.Play(first, "track_1", true, 1);  // closed: ignored
  EXPECT_EQ(audio.Playing(first), "");
  // The second source may sit on the channel the first one had, so a call with the old id must not
  // reach it.
  EXPECT_EQ(audio.Playing(second), "");
  EXPECT_EQ(Mix_Playing(-1), 0);
}

// The window opens the device after its first frame: what the game asked for until then sounds
// as soon as it opens.
TEST_F(SdlAudioTest, WhatIsPlayedBeforeTheDeviceOpensSoundsWhenItDoes) {
  SdlAudio audio(TARN_SOUNDS_DIR, SdlAudio::Opening::Later);
  EXPECT_FALSE(audio.IsOpen());
  const int music = audio.OpenSource();
  const int timer = audio.OpenSource();
  audio.Play(music, "track_0", true, 0.3f);
  audio.Play(timer, "TIMER_TICK", true, 1);
  // Stopped before the device opens, so the timer must stay silent afterwards; only the track and
  // the tap are to be heard.
  audio.Stop(timer);
  audio.PlayOneShot("BOTTON_TAP_SOUND", 1);
  EXPECT_EQ(audio.Playing(music), "track_0");
  EXPECT_EQ(audio.Playing(timer), "");
  EXPECT_EQ(audio.LoadedClips(), 0u);

  audio.Open();
  ASSERT_TRUE(audio.IsOpen());
  EXPECT_EQ(audio.Playing(music), "track_0");
  EXPECT_EQ(audio.Playing(timer), "");
  EXPECT_EQ(Mix_Playing(-1), 2) << "the track and the tap";
  // A second Open must not start the waiting sounds over again, which would raise the count above
  // 2.
  audio.Open();
  EXPECT_EQ(Mix_Playing(-1), 2) << "opened once";
}

TEST_F(SdlAudioTest, ShortClipsAreReadWhenFirstPlayedAndLongOnesAreNeverKept) {
  SdlAudio audio(TARN_SOUNDS_DIR);
  EXPECT_EQ(audio.LoadedClips(), 0u);
  const int music = audio.OpenSource();
  audio.Play(music, "track_0", true, 1);
  audio.PlayOneShot("BOTTON_TAP_SOUND", 1);
  EXPECT_EQ(audio.LoadedClips(), 1u) << "the tap read, the track streamed";
  audio.Play(music, "track_1", true, 1);
  EXPECT_EQ(audio.Playing(music), "track_1");
  EXPECT_EQ(audio.LoadedClips(), 1u);
  // A track as a one-shot is read whole, and let go once it has stopped sounding.
  audio.PlayOneShot("track_0", 1);
  EXPECT_EQ(audio.LoadedClips(), 2u);
  // Halting channel -1 ends all channels at once, the one-shot track among them, without waiting
  // for it to play out. The count then drops from 2 to 1.
  Mix_HaltChannel(-1);
  audio.Stop(music);
  EXPECT_EQ(audio.LoadedClips(), 1u) << "the tap is short and stays";
}

// The post-mix output of the mixer thread, kept while a test listens.
struct Listener {
  // SDL_mixer calls Hear on its audio thread while the test reads the bytes, so both sides take
  // this lock.
  std::mutex lock;
  std::vector<Uint8> heard;

  static void Hear(void* self, Uint8* stream, int length) {
    auto* listener = static_cast<Listener*>(self);
    std::lock_guard held(listener->lock);
    // Nothing more is added once 1 MiB is held, which bounds the memory however long the hook
    // stays in place.
    if (listener->heard.size() < (1u << 20))
      listener->heard.insert(listener->heard.end(), stream, stream + length);
  }
  // The bytes heard from the first that is not silence, once at least `count` of them are.
  std::vector<Uint8> FirstSound(size_t count) {
    std::lock_guard held(lock);
    // The mixer puts out silence until the track begins, so leading zero bytes are skipped. For
    // the byte comparison to match, the clip's own first byte must not be zero. Too few bytes give
    // an empty result, which tells the caller to try again.
    const auto start =
        std::find_if(heard.begin(), heard.end(), [](Uint8 byte) { return byte != 0; });
    if (heard.end() - start < static_cast<std::ptrdiff_t>(count)) return {};
    return {start, start + static_cast<std::ptrdiff_t>(count)};
  }
};

TEST_F(SdlAudioTest, ALongClipIsStreamedToTheMixerNotHeldWhole) {
  SdlAudio audio(TARN_SOUNDS_DIR);
  ASSERT_TRUE(audio.IsOpen());
  const std::string track = std::string(TARN_SOUNDS_DIR) + "/track_0.wav";
  SDL_AudioSpec format;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  ASSERT_NE(SDL_LoadWAV(track.c_str(), &format, &samples, &length), nullptr);
  // The first 64 KiB are copied because SDL_FreeWAV releases the buffer, so the clip has to be at
  // least that long. The bytes are in the file's own format, and the comparison needs the mixer to
  // put out the same one.
  const std::vector<Uint8> start(samples, samples + 64 * 1024);
  SDL_FreeWAV(samples);

  Listener listener;
  // Hooked in before Play, so that the first samples of the track are not missed.
  Mix_SetPostMix(Listener::Hear, &listener);
  const int music = audio.OpenSource();
  audio.Play(music, "track_0", true, 1);
  EXPECT_EQ(audio.Playing(music), "track_0");
  // Holding less than a sixteenth of the file's sample bytes rules out a copy of the whole track
  // in memory.
  EXPECT_LT(audio.SampleBytesHeld(), length / 16) << "the track is " << length << " bytes";
  // At full volume over silence the mixer's output is the track's own samples.
  std::vector<Uint8> heard;
  // 500 tries of 10 ms make the limit of 5 s; the loop ends as soon as enough has been heard.
  for (int tries = 0; tries < 500 && heard.empty(); ++tries) {
    SDL_Delay(10);
    heard = listener.FirstSound(start.size());
  }
  // The hook is removed before the ASSERT below, which may leave the test and destroy the listener
  // while the mixer still runs.
  Mix_SetPostMix(nullptr, nullptr);
  ASSERT_EQ(heard.size(), start.size()) << "the track was not heard within 5 s";
  EXPECT_TRUE(heard == start);
  audio.SetVolume(music, 0.5f);
  EXPECT_EQ(audio.Playing(music), "track_0");
  audio.Stop(music);
  EXPECT_EQ(audio.Playing(music), "");
  EXPECT_EQ(audio.LoadedClips(), 0u);
}

TEST_F(SdlAudioTest, UnknownClipsPlayNothingAndAreReportedOnce) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("tarn-no-sounds-" + std::to_string(getpid()));
  std::filesystem::create_directories(empty);
  testing::internal::CaptureStderr();
  {
    // The inner scope closes the device before the captured text is fetched, so messages written
    // while closing are included.
    SdlAudio audio(empty);
    ASSERT_TRUE(audio.IsOpen());
    audio.PlayOneShot("KILL_SOUND", 1);
    audio.PlayOneShot("KILL_SOUND", 1);
    const int source = audio.OpenSource();
    audio.Play(source, "KILL_SOUND", false, 1);
    EXPECT_EQ(audio.Playing(source), "");
    EXPECT_EQ(Mix_Playing(-1), 0);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  std::filesystem::remove_all(empty);
  // The clip is asked for three times, twice as a one-shot and once on a source, but one message
  // is allowed. The empty folder is likewise reported once.
  EXPECT_EQ(CountLines(log, "no sounds found"), 1) << log;
  EXPECT_EQ(CountLines(log, "no sound named \"KILL_SOUND\""), 1) << log;
}

TEST_F(SdlAudioTest, WithoutADeviceEverythingIsSilentAndSafe) {
  // Replaces the dummy driver from SetUp, so that opening the device fails.
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  testing::internal::CaptureStderr();
  SdlAudio audio(TARN_SOUNDS_DIR);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(audio.IsOpen());
  // The two counts together show that the failure gives a single line and that this line names the
  // missing device.
  EXPECT_EQ(CountLines(log, "\n"), 1) << log;
  EXPECT_EQ(CountLines(log, "no audio device"), 1) << log;

  // A second capture starts after the failed opening, so that the calls below can be shown to
  // write nothing at all.
  testing::internal::CaptureStderr();
  audio.PlayOneShot("BOTTON_TAP_SOUND", 1);
  const int a = audio.OpenSource();
  const int b = audio.OpenSource();
  audio.Play(a, "track_0", true, 0.3f);
  audio.SetVolume(a, 0.5f);
  audio.Stop(b);
  audio.CloseSource(b);
  EXPECT_NE(a, b);
  // Nothing counts as playing once opening has failed, whereas a device that is still to be opened
  // reports the track it was given.
  EXPECT_EQ(audio.Playing(a), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace tarn::sdl

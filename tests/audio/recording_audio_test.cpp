/*
 * Checks what RecordingAudio remembers of the calls made to it. One-shots are counted per clip,
 * while each open source keeps its clip, loop flag, volume and whether it plays. MusicTrackPlaying
 * is answered from the sources, so the tests play, replay, stop or close them and ask again. Each
 * test, and each case of the track table, uses a device of its own, so no counts or ids carry
 * over.
 */
#include "runtime/headless/recording_audio.h"

#include <gtest/gtest.h>

namespace tarn::headless {
namespace {

TEST(RecordingAudio, CountsOneShotsPerClipButNotSourcePlays) {
  RecordingAudio audio;
  for (int i = 0; i < 3; ++i) audio.PlayOneShot("BOTTON_TAP_SOUND", 1);
  audio.PlayOneShot("KILL_SOUND", 0.5f);
  const int source = audio.OpenSource();
  // KILL_SOUND now sounded twice, once as a one-shot and once on a source, yet its count below
  // stays 1. The last check shows that clip names are case sensitive.
  audio.Play(source, "KILL_SOUND", false, 1);

  EXPECT_EQ(audio.OneShotCount("BOTTON_TAP_SOUND"), 3);
  EXPECT_EQ(audio.OneShotCount("KILL_SOUND"), 1);
  EXPECT_EQ(audio.OneShotCount("WINNING_SOUND"), 0);
  EXPECT_EQ(audio.OneShotCount("botton_tap_sound"), 0);
}

TEST(RecordingAudio, MusicTrackIsTheLoopingTrackThatSounds) {
  struct Case {
    const char* clip;
    bool loop;
    bool stopped;
    int expected;
  };
  // A source counts when it loops, has not been stopped and its clip is "track_" followed by
  // digits alone: "track_12" gives 12, while "track_1a" and a bare "track_" give -1. Track 0 is a
  // real track, so "none" has to be -1.
  const Case cases[] = {
      {"track_1", true, false, 1},   {"track_0", true, false, 0},  {"track_12", true, false, 12},
      {"track_0", false, false, -1}, {"track_1", true, true, -1},  {"TIMER_TICK", true, false, -1},
      {"track_", true, false, -1},   {"track_x", true, false, -1}, {"track_1a", true, false, -1},
      {"", true, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    RecordingAudio audio;
    const int source = audio.OpenSource();
    audio.Play(source, c.clip, c.loop, 0.3f);
    if (c.stopped) audio.Stop(source);
    EXPECT_EQ(audio.MusicTrackPlaying(), c.expected);
  }
}

TEST(RecordingAudio, MusicFollowsRestartsAndClosing) {
  RecordingAudio audio;
  EXPECT_EQ(audio.MusicTrackPlaying(), -1);
  const int ticking = audio.OpenSource();
  const int music = audio.OpenSource();
  // The ticking loops as well and its source was opened first, so the answer can't simply come
  // from the first looping source.
  audio.Play(ticking, "TIMER_TICK", true, 0);
  audio.Play(music, "track_1", true, 0.3f);
  EXPECT_EQ(audio.MusicTrackPlaying(), 1);
  audio.Play(music, "track_0", true, 0.3f);  // a restart replaces the track
  EXPECT_EQ(audio.MusicTrackPlaying(), 0);
  EXPECT_EQ(audio.Playing(music), "track_0");
  audio.CloseSource(music);
  EXPECT_EQ(audio.MusicTrackPlaying(), -1);
  EXPECT_EQ(audio.Playing(ticking), "TIMER_TICK");
}

TEST(RecordingAudio, SourcesKeepTheirOwnStateSideBySide) {
  RecordingAudio audio;
  const int music = audio.OpenSource();
  const int ticking = audio.OpenSource();
  audio.Play(music, "track_0", true, 0.3f);
  audio.Play(ticking, "TIMER_TICK", true, 1);
  audio.SetVolume(ticking, 0);
  // The last volume set is the one kept, and stopping the source afterwards doesn't reset it.
  audio.SetVolume(ticking, 0.42f);
  audio.Stop(ticking);

  const auto& sources = audio.Sources();
  ASSERT_EQ(sources.size(), 2u);
  const RecordingAudio::SourceState& m = sources.at(music);
  EXPECT_EQ(m.clip, "track_0");
  EXPECT_TRUE(m.loop);
  EXPECT_FLOAT_EQ(m.volume, 0.3f);
  EXPECT_TRUE(m.playing);
  const RecordingAudio::SourceState& t = sources.at(ticking);
  EXPECT_EQ(t.clip, "TIMER_TICK");  // remembered after stopping
  EXPECT_FLOAT_EQ(t.volume, 0.42f);
  EXPECT_FALSE(t.playing);
  EXPECT_EQ(audio.Playing(ticking), "");
  EXPECT_EQ(audio.Playing(music), "track_0");
}

TEST(RecordingAudio, VolumesAreClampedAsADeviceWouldApplyThem) {
  RecordingAudio audio;
  const int source = audio.OpenSource();
  // A new source starts at full volume. After that 1.7 is held to 1 by SetVolume, and -0.2 to 0 by
  // Play.
  EXPECT_FLOAT_EQ(audio.Sources().at(source).volume, 1);
  audio.SetVolume(source, 1.7f);
  EXPECT_FLOAT_EQ(audio.Sources().at(source).volume, 1);
  audio.Play(source, "TIMER_TICK", true, -0.2f);
  EXPECT_FLOAT_EQ(audio.Sources().at(source).volume, 0);
}

TEST(RecordingAudio, IdsAreNeverReusedAndClosedSourcesIgnoreCalls) {
  RecordingAudio audio;
  const int first = audio.OpenSource();
  const int second = audio.OpenSource();
  audio.CloseSource(first);
  const int third = audio.OpenSource();
  EXPECT_NE(first, second);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);

  // Calls on a closed id, or on 999, which was never opened, must neither fail nor create a
  // source: three were opened and one closed, so two remain.
  audio.Play(first, "track_0", true, 1);
  audio.SetVolume(first, 0.5f);
  audio.Stop(first);
  audio.CloseSource(first);
  audio.Play(999, "track_1", true, 1);
  EXPECT_EQ(audio.Playing(first), "");
  EXPECT_EQ(audio.Playing(999), "");
  EXPECT_EQ(audio.Sources().size(), 2u);
  EXPECT_EQ(audio.MusicTrackPlaying(), -1);
}

}  // namespace
}  // namespace tarn::headless

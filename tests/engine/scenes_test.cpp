/*
 * Checks how one scene replaces another. StartScene runs a registered builder at once, while
 * LoadScene only reports whether the name is known and leaves the swap to the end of the next
 * frame. Until then the old scene stays active, findable and updated.
 */
#include "fixture.h"

namespace tarn::testing {
namespace {

TEST_F(EngineTest, SceneLoadHappensAtTheEndOfTheFrameAndKeepsKeptObjects) {
  RegisterScene("First", [] { CreateObject("first-root"); });
  RegisterScene("Second", [] { CreateObject("second-root"); });
  ASSERT_TRUE(engine.StartScene("First"));
  // Made after the scene started and not by its builder, so it is the DontDestroyOnLoad call that
  // carries it over.
  GameObject* kept = CreateObject("kept");
  DontDestroyOnLoad(kept);
  EXPECT_TRUE(LoadScene("Second"));
  EXPECT_NE(Find("first-root"), nullptr);  // not yet
  EXPECT_EQ(ActiveSceneName(), "First");
  Frames(1);
  EXPECT_EQ(ActiveSceneName(), "Second");
  EXPECT_EQ(Find("first-root"), nullptr);
  EXPECT_NE(Find("second-root"), nullptr);
  EXPECT_EQ(Find("kept"), kept);
}

TEST_F(EngineTest, UnknownSceneLogsAndStays) {
  std::vector<std::string> lines;
  engine::SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
  RegisterScene("Only", [] { CreateObject("only"); });
  engine.StartScene("Only");
  EXPECT_FALSE(LoadScene("Nowhere"));
  Frames(1);
  // The sink writes to a local vector, so it must be removed before the test body ends; the engine
  // outlives that vector.
  engine::SetLogSink(nullptr);
  EXPECT_EQ(ActiveSceneName(), "Only");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Nowhere"), std::string::npos);
}

// Components built by a scene wake once the builder is done; Start comes on the first frame.
TEST_F(EngineTest, SceneComponentsWakeAfterTheBuilderAndStartOnTheFirstFrame) {
  RegisterScene("S", [this] {
    CreateObject("x")->AddComponent<Recorder>(&log, "x");
    log.push_back("built");
  });
  engine.StartScene("S");
  EXPECT_EQ(log, (std::vector<std::string>{"built", "x.Awake", "x.OnEnable"}));
  Frames(1);
  EXPECT_EQ(log[3], "x.Start");
}

TEST_F(EngineTest, LoadingDestroysTheOldSceneWithItsHooks) {
  RegisterScene("A", [this] { CreateObject("a")->AddComponent<Recorder>(&log, "a"); });
  RegisterScene("B", [] {});
  engine.StartScene("A");
  Frames(1);
  // Drops the wake and first frame entries, leaving the old scene's last full frame and its
  // teardown.
  log.clear();
  LoadScene("B");
  Frames(1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

}  // namespace
}  // namespace tarn::testing

// When the desktop loop runs its next frame, and how it crosses a long sleep.
#include "runtime/sdl/frame_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarn::sdl {
namespace {

// Checks the choice between three answers: one interval after the last frame, the moment a timer
// falls due, or no time at all, which leaves the loop waiting for events.
TEST(FrameClock, PacesWhileBusyAndSleepsUntilTheNextTimerOtherwise) {
  FrameClock clock;
  clock.Started(100, 100);
  clock.lastInput = 90;
  const double paced = 100 + clock.interval;
  const double never = FrameClock::kNever;
  struct Case {
    const char* what;
    bool needsFrame, paused;
    double lastInput, engineDue;
    double expected;
  };
  // The engine's clock reads 40 at the last frame.
  const Case cases[] = {
      {"the engine asks for frames", true, false, 90, never, paced},
      {"just after input", false, false, 99.9, never, paced},
      {"idle, nothing due", false, false, 90, never, never},
      {"idle, a timer due in 2 s", false, false, 90, 42, 102},
      {"idle, a timer overdue", false, false, 90, 39, paced},
      {"idle, a timer due within a frame", false, false, 90, 40.001, paced},
      {"minimised: even a busy engine waits for events", true, true, 99.9, 41, never},
  };
  for (const Case& c : cases) {
    clock.lastInput = c.lastInput;
    // The engine's due time is on its own clock and has to be moved onto the loop's: 42 is 2 s
    // after 40, so the frame is due at 100 + 2 = 102. A due time of 39 would give 99, already
    // past, so the paced time is the earliest answer.
    const double next = clock.NextFrame(c.needsFrame, c.paused, 40, c.engineDue);
    // Infinity minus infinity is not a number, so a comparison by distance would fail even when
    // both are never.
    if (std::isinf(c.expected))
      EXPECT_TRUE(std::isinf(next)) << c.what;
    else
      EXPECT_NEAR(next, c.expected, 1e-9) << c.what;
  }
}

TEST(FrameClock, FramesThatStartALittleLateStayOnTheirGrid) {
  FrameClock clock;
  const double step = clock.interval;
  struct Case {
    const char* what;
    double due, now;
    double paced;  // when the next paced frame is due
  };
  const Case cases[] = {
      {"on time", 10, 10, 10 + step},
      {"a millisecond late", 10, 10.001, 10 + step},
      {"more than half a frame late", 10, 10 + step * 0.6, 10 + step * 1.6},
      {"the first frame", -FrameClock::kNever, 3, 3 + step},
  };
  for (const Case& c : cases) {
    // A small delay keeps the next frame at due + step, so delays do not add up. Beyond half a
    // step the grid starts afresh from now: a start at 10 + 0.6 steps leads to 10 + 1.6 steps.
    clock.Started(c.now, c.due);
    EXPECT_DOUBLE_EQ(clock.lastFrame, c.now) << c.what;
    EXPECT_NEAR(clock.NextFrame(true, false, 0, FrameClock::kNever), c.paced, 1e-9) << c.what;
  }
}

TEST(FrameClock, ALongGapIsCrossedByAQuietFrameFirst) {
  FrameClock clock;
  const FrameClock::Steps first = clock.Split(5);
  EXPECT_EQ(first.gap, 0);
  EXPECT_DOUBLE_EQ(first.frame, clock.interval);
  clock.lastFrame = 10;
  const FrameClock::Steps busy = clock.Split(10.02);
  EXPECT_EQ(busy.gap, 0);
  EXPECT_NEAR(busy.frame, 0.02, 1e-9);
  // Of the 3 s since the last frame, all but one interval goes into the gap, so the visible frame
  // moves on by a normal step.
  const FrameClock::Steps idle = clock.Split(13);
  EXPECT_NEAR(idle.gap + idle.frame, 3, 1e-9);
  EXPECT_DOUBLE_EQ(idle.frame, clock.interval);
}

}  // namespace
}  // namespace tarn::sdl

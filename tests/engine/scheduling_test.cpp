/*
 * Checks the engine's timed work: routines, delayed and repeating calls, frame services, the idle
 * loop's due times, and seeded random numbers. Tests start work on a component, step the virtual
 * 60 Hz clock by frames or seconds, then look at what has run. Because each step is exactly 1/60
 * s, waits translate into frame counts, and many checks sit on the frame just before or at the due
 * time.
 */
#include <cmath>

#include "fixture.h"

namespace tarn::testing {
namespace {

struct Host : Component {
  std::vector<std::string> steps;
  Routine Sequence() {
    steps.push_back("begin");
    co_await WaitForSeconds{0.5f};
    steps.push_back("half");
    co_await NextFrame{};
    steps.push_back("next");
    // Awaiting a routine starts it in the same frame, so "next" and "inner" are logged together.
    // Sequence goes on only when Inner has finished.
    co_await Inner();
    steps.push_back("end");
  }
  Routine Inner() {
    steps.push_back("inner");
    co_await WaitForSeconds{0.1f};
    steps.push_back("inner done");
  }
};

TEST_F(EngineTest, RoutineRunsToItsFirstWaitAtOnceThenFollowsTheClock) {
  auto* host = CreateObject("h")->AddComponent<Host>();
  host->StartCoroutine(host->Sequence());
  EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));
  // 29 frames make about 0.483 s, just short of the 0.5 s wait, and the 30th reaches it.
  Frames(29);
  EXPECT_EQ(host->steps.size(), 1u);
  Frames(1);  // 0.5 s
  EXPECT_EQ(host->steps.back(), "half");
  Frames(1);
  EXPECT_EQ(host->steps.back(), "inner");
  // Inner's 0.1 s is six frames, and "end" follows "inner done" with no extra frame between them.
  Frames(6);
  EXPECT_EQ(host->steps,
            (std::vector<std::string>{"begin", "half", "next", "inner", "inner done", "end"}));
}

TEST_F(EngineTest, WaitUntilIsTestedOncePerFrame) {
  struct Waiter : Component {
    int polls = 0;
    bool done = false;
    Routine Wait() {
      // The predicate counts its own calls. Being done on the third frame and not the second shows
      // that starting the routine does not test it.
      co_await WaitUntil{[this] { return ++polls == 3; }};
      done = true;
    }
  };
  auto* w = CreateObject("w")->AddComponent<Waiter>();
  w->StartCoroutine(w->Wait());
  Frames(2);
  EXPECT_FALSE(w->done);
  Frames(1);
  EXPECT_TRUE(w->done);
}

// Both kinds of timed work stop with their object, whether it is destroyed or deactivated.
TEST_F(EngineTest, RoutinesAndDelayedCallsStopWithTheirObject) {
  for (bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    GameObject* o = CreateObject("o");
    auto* host = o->AddComponent<Host>();
    int calls = 0;
    host->StartCoroutine(host->Sequence());
    host->Invoke("Later", 0.2f, [&] { ++calls; });
    host->InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++calls; });
    if (destroy)
      Destroy(o);
    else
      o->SetActive(false);
    // Lets Destroy take effect. One frame is 1/60 s, so neither the 0.1 s nor the 0.2 s call is
    // due yet.
    Frames(1);
    // In the destroyed round host already dangles, so the Ref is made empty instead of being built
    // from it.
    Ref<Host> alive = destroy ? nullptr : host;
    // 120 frames are 2 s, well past both calls and the routine's 0.5 s wait, so anything still
    // pending would show.
    Frames(120);
    EXPECT_EQ(calls, 0);
    if (alive) {
      EXPECT_EQ(alive->steps, (std::vector<std::string>{"begin"}));
      EXPECT_FALSE(alive->IsInvoking("Tick"));
      // Deactivating stopped them for good: coming back does not resume them.
      o->SetActive(true);
      Frames(120);
      EXPECT_EQ(calls, 0);
    }
  }
}

TEST_F(EngineTest, CancelByNameDropsThatNameOnThatComponentOnly) {
  auto* a = CreateObject("a")->AddComponent<Host>();
  auto* b = CreateObject("b")->AddComponent<Host>();
  std::vector<std::string> calls;
  a->Invoke("Go", 0.1f, [&] { calls.push_back("a.Go#1"); });
  a->Invoke("Go", 0.2f, [&] { calls.push_back("a.Go#2"); });
  a->Invoke("Other", 0.1f, [&] { calls.push_back("a.Other"); });
  b->Invoke("Go", 0.1f, [&] { calls.push_back("b.Go"); });
  // Removes both pending "Go" calls of a, not just the first one.
  a->CancelInvoke("Go");
  EXPECT_FALSE(a->IsInvoking("Go"));
  EXPECT_TRUE(b->IsInvoking("Go"));
  Seconds(0.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Other", "b.Go"}));
}

// The turn timer re-arms a 0.1 s call each tick and sums the ticks in single precision: the
// 150th tick must fall on the 15 s frame, not drift a frame per tick.
TEST_F(EngineTest, RearmedTenthOfASecondReachesFifteenSecondsOnTick150) {
  struct Timer : Component {
    int ticks = 0;
    float total = 0;
    double lastTickAt = 0;
    void Arm() {
      // 0.1f is slightly more than 0.1, while six frames add up to 0.1. If that excess pushed a
      // tick to the seventh frame, 150 ticks would take 1050 frames, or 17.5 s, instead of 900.
      Invoke("UpdateTimer", 0.1f, [this] {
        ++ticks;
        total += 0.1f;
        lastTickAt = Time::time();
        if (ticks < 150) Arm();
      });
    }
  };
  auto* t = CreateObject("t")->AddComponent<Timer>();
  t->Arm();
  // Tick 149 falls on frame 894 and tick 150 on frame 900, so frame 899 is the last one with 149.
  Frames(899);
  EXPECT_EQ(t->ticks, 149);
  Frames(1);
  EXPECT_EQ(t->ticks, 150);
  EXPECT_NEAR(t->lastTickAt, 15.0, 1e-6);
  EXPECT_NEAR(t->total, 15.0f, 1e-4f);
}

TEST_F(EngineTest, TimeScaleZeroFreezesScaledWaitsButNotUnscaledOnes) {
  struct Both : Component {
    bool scaled = false, unscaled = false;
    Routine Scaled() {
      co_await WaitForSeconds{0.5f};
      scaled = true;
    }
    Routine Unscaled() {
      co_await WaitForSecondsRealtime{0.5f};
      unscaled = true;
    }
  };
  auto* b = CreateObject("b")->AddComponent<Both>();
  bool invoked = false;
  b->StartCoroutine(b->Scaled());
  b->StartCoroutine(b->Unscaled());
  b->Invoke("Later", 0.5f, [&] { invoked = true; });
  // Set after the waits have begun, so the change must also hold work that is already pending.
  Time::SetTimeScale(0);
  // Seconds counts unscaled time, so this loop ends although the scaled clock stands still.
  Seconds(2);
  EXPECT_TRUE(b->unscaled);
  EXPECT_FALSE(b->scaled);
  EXPECT_FALSE(invoked);
  // Only scaled work is left, and with a scale of zero it has no due time at all.
  EXPECT_EQ(engine.NextDueUnscaledTime(), std::numeric_limits<double>::infinity());
  Time::SetTimeScale(1);
  // No scaled time passed during the freeze, so the full 0.5 s is still to run.
  Seconds(0.5);
  EXPECT_TRUE(b->scaled);
  EXPECT_TRUE(invoked);
}

TEST_F(EngineTest, RepeatingCallsCatchUpWithTheClock) {
  auto* h = CreateObject("h")->AddComponent<Host>();
  int ticks = 0;
  // The interval is shorter than a frame of about 0.0167 s, so some frames must make more than one
  // call.
  h->InvokeRepeating("Scroll", 1.0f, 0.01f, [&] { ++ticks; });
  Seconds(1.0);
  EXPECT_EQ(ticks, 1);
  Seconds(1.0);
  // One call at 1.0 s plus 1 / 0.01 = 100 in the next second; the tolerance covers a call that
  // lands on the last frame's edge.
  EXPECT_NEAR(ticks, 101, 1);
}

TEST_F(EngineTest, IdleLoopKnowsWhenTheNextThingIsDue) {
  auto* h = CreateObject("h")->AddComponent<Host>();
  Frames(1);
  EXPECT_FALSE(engine.NeedsFrameSoon());
  EXPECT_EQ(engine.NextDueUnscaledTime(), std::numeric_limits<double>::infinity());
  h->Invoke("Later", 2.0f, [] {});
  EXPECT_NEAR(engine.NextDueUnscaledTime(), engine.unscaledTime() + 2.0, 1e-6);
  h->StartCoroutine(h->Sequence());  // "begin", then a 0.5 s wait
  // The earliest pending item wins: 0.5 s comes before the 2 s call, which is still waiting.
  EXPECT_NEAR(engine.NextDueUnscaledTime(), engine.unscaledTime() + 0.5, 1e-6);
  RequestFrame();
  EXPECT_TRUE(engine.NeedsFrameSoon());
  engine.SetApplicationPaused(true);  // nothing timed runs in the background
  EXPECT_EQ(engine.NextDueUnscaledTime(), std::numeric_limits<double>::infinity());
}

// A network client is a frame service: in the background it is told so, and what it holds
// reaches the game only once the app is back.
TEST_F(EngineTest, FrameServicesAreNotPolledWhileTheAppIsPaused) {
  struct Counting : FrameService {
    void Service() override { ++polls; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    int polls = 0;
    std::vector<bool> pauses;
  } service;
  engine.AddService(&service);
  Frames(2);
  EXPECT_EQ(service.polls, 2);
  engine.SetApplicationPaused(true);
  Frames(3);
  EXPECT_EQ(service.polls, 2);
  engine.SetApplicationPaused(false);
  Frames(1);
  // One poll for one frame: the three frames spent paused are not made up.
  EXPECT_EQ(service.polls, 3);
  EXPECT_EQ(service.pauses, (std::vector<bool>{true, false}));
  // The service is local to this test while the engine is a fixture member that lives longer, so
  // it must be taken out before it goes out of scope.
  engine.RemoveService(&service);
}

TEST_F(EngineTest, SeededRandomIsRepeatableAndRangeExcludesTheTop) {
  Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 200; ++i) first.push_back(Random::Range(0, 3));
  Random::InitState(42);
  // Compared draw by draw, so the sequence itself must repeat, not only its distribution.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Random::Range(0, 3), first[i]);
  EXPECT_EQ(std::count(first.begin(), first.end(), 3), 0);
  EXPECT_GT(std::count(first.begin(), first.end(), 0), 0);
  EXPECT_GT(std::count(first.begin(), first.end(), 2), 0);
  // An empty range gives back its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace
}  // namespace tarn::testing

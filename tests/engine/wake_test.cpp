// WakeMainLoop is called from the network clients' I/O threads at any moment, also while the
// main thread makes and destroys engines: it reaches the current engine's waker only while that
// engine lives, and with no engine it does nothing (it never makes one on the calling thread).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/engine.h"
#include "runtime/engine/engine.h"

namespace tarn::testing {
namespace {

using namespace std::chrono_literals;

TEST(WakeMainLoop, FromAnotherThreadReachesOnlyALiveEngine) {
  std::atomic<bool> stop{false};
  std::thread network([&] {
    while (!stop) WakeMainLoop();
  });
  for (int i = 0; i < 50; ++i) {
    std::atomic<int> wakes{0};
    {
      engine::Engine engine;
      engine.SetWaker([&wakes] { ++wakes; });
      while (wakes == 0) std::this_thread::yield();
    }
    const int whileAlive = wakes;
    std::this_thread::sleep_for(1ms);
    EXPECT_EQ(wakes, whileAlive) << "a destroyed engine's waker was called";
  }
  stop = true;
  network.join();
}

TEST(WakeMainLoop, WakesTheNewestEngineThenTheOneBeforeIt) {
  int outerWakes = 0, innerWakes = 0;
  engine::Engine outer;
  outer.SetWaker([&] { ++outerWakes; });
  {
    engine::Engine inner;
    inner.SetWaker([&] { ++innerWakes; });
    WakeMainLoop();
  }
  WakeMainLoop();
  EXPECT_EQ(innerWakes, 1);
  EXPECT_EQ(outerWakes, 1);
}

}  // namespace
}  // namespace tarn::testing

// Runs work(i) for every i in [0, count) on `threads` threads, each taking the next index.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace tarn::engine_tool {

template <class Work>
void ForEachInParallel(int count, int threads, const Work& work) {
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i; (i = next++) < count;) work(i);
    });
  for (std::thread& thread : pool) thread.join();
}

}  // namespace tarn::engine_tool

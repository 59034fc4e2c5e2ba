// Start-up work runs on worker threads (the UI atlas while the window
// opens) and may log: lines from several threads at once all arrive whole.
// The thread-sanitizer build runs this too.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"

namespace {

TEST(LogThreads, LinesFromSeveralThreadsAllArriveWhole) {
  constexpr int kThreads = 4, kLines = 500;
  engine::log::Capture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) engine::log::warning("worker " + std::to_string(t) + " line");
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(capture.lines().size(), std::size_t(kThreads * kLines));
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(capture.count("warning: worker " + std::to_string(t) + " line"), std::size_t(kLines)) << t;
}

}  // namespace

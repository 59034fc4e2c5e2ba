// Events from other threads reach the game only on the main thread, at the
// frame's fixed point: a network thread reporting on its clock and a second
// thread posting as fast as it can, while frames run; and the same reports
// in the same frames with no network thread at all (the steps mode of
// host::Tasks, as on the browser). The test command also
// runs this file under ThreadSanitizer (a build of the engine and the network
// thread only, see scripts/test.sh).

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/NetworkThread.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/World.h"
#include "platform/host/TaskModeScope.h"

namespace {

class NetworkThreadTest : public ::testing::TestWithParam<host::TaskMode> {};

TEST_P(NetworkThreadTest, ReportsRunOnTheMainThreadInTheFrameTheyFallDueWhileAnotherThreadPosts) {
  hosttest::TaskModeScope mode(GetParam());
  engine::World world;
  const std::thread::id mainThread = std::this_thread::get_id();
  // Touched by the events only: plain values, so a report run off the main
  // thread is a data race the sanitizer names.
  std::vector<int> reported;
  std::vector<long long> reportedInFrame;
  int posted = 0;
  bool offMain = false;

  constexpr int kReports = 200;
  constexpr int kPosts = 2000;
  std::atomic<bool> allPosted{false};
  {
    ads::NetworkThread network(world.mainThreadQueue());
    // Due every half frame or so, scheduled out of order.
    for (int i = kReports - 1; i >= 0; --i)
      network.schedule(0.01 * i, [&, i] {
        offMain = offMain || std::this_thread::get_id() != mainThread;
        reported.push_back(i);
        reportedInFrame.push_back(world.time().frameCount);
      });
    std::thread poster([&, queue = world.mainThreadQueue()] {
      for (int i = 0; i < kPosts; ++i)
        queue->post([&] {
          offMain = offMain || std::this_thread::get_id() != mainThread;
          ++posted;
        });
      allPosted = true;
    });

    const float dt = 1.f / 60;
    double clock = 0.0;
    // Frames run while the poster posts, however the two threads are scheduled.
    for (int frame = 0; frame < 240 || !allPosted; ++frame) {
      network.advance(clock);
      world.step(dt);
      clock += dt;
    }
    poster.join();
    world.step(1.f / 60);  // what the poster put in last
  }

  EXPECT_FALSE(offMain);
  EXPECT_EQ(posted, kPosts);
  ASSERT_EQ(reported.size(), static_cast<std::size_t>(kReports));
  for (int i = 0; i < kReports; ++i) {
    EXPECT_EQ(reported[static_cast<std::size_t>(i)], i) << "in the order they fall due";
    // Due at 0.01 * i: reported in the first frame whose clock had reached it.
    const long long frame = static_cast<long long>(std::ceil(0.01 * i * 60 - 1e-9)) + 1;
    EXPECT_EQ(reportedInFrame[static_cast<std::size_t>(i)], frame) << "report " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, NetworkThreadTest,
                         ::testing::Values(host::TaskMode::Threads, host::TaskMode::Steps),
                         [](const auto& info) { return std::string(hosttest::modeName(info.param)); });

TEST(NetworkThreadQueueTest, AThreadThatOutlivesItsWorldPostsIntoAQueueNobodyRuns) {
  std::shared_ptr<engine::MainThreadQueue> queue;
  {
    engine::World world;
    queue = world.mainThreadQueue();
  }
  bool ran = false;
  std::thread late([queue, &ran] { queue->post([&ran] { ran = true; }); });
  late.join();
  EXPECT_EQ(queue->pending(), 1u);
  EXPECT_FALSE(ran);
}

}  // namespace

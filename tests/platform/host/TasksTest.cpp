// Work handed off the main thread gives the same result with threads and
// without; without, it runs on the main thread at the next frame's start or
// where its result is first read, never on a thread.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/TaskModeScope.h"
#include "platform/host/Tasks.h"

namespace {

using host::TaskMode;
using host::Tasks;

class EitherMode : public ::testing::TestWithParam<TaskMode> {};

// The same body runs in both modes, so a difference between threads and steps shows up as a
// failure in one of the two instances.
TEST_P(EitherMode, GivesTheResultOrThrowsTheTasksErrorWhereItIsRead) {
  // Declared before the tasks, so it is destroyed after their handles and the old mode returns
  // only once they are gone.
  hosttest::TaskModeScope mode(GetParam());
  auto sum = Tasks::start([] {
    int s = 0;
    for (int i = 1; i <= 100; ++i) s += i;
    return s;
  });
  auto failing = Tasks::start([]() -> int { throw std::runtime_error("no such scene"); });
  EXPECT_EQ(sum.get(), 5050);
  // Caught by hand so that the message can be compared too. ADD_FAILURE does not leave the test,
  // so the queue check below still runs.
  try {
    failing.get();
    ADD_FAILURE() << "the task's error was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "no such scene");
  }
  // Reading a result takes its task off the queue, also when the task ended by throwing.
  EXPECT_EQ(Tasks::pendingSteps(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, EitherMode, ::testing::Values(TaskMode::Threads, TaskMode::Steps),
                         [](const auto& info) { return std::string(hosttest::modeName(info.param)); });

TEST(TasksWithoutThreads, RunOnTheMainThreadAtTheNextStepInOrderOrWhenFirstRead) {
  hosttest::TaskModeScope mode(TaskMode::Steps);
  const std::thread::id main = std::this_thread::get_id();
  std::vector<std::string> ran;
  bool offMain = false;
  // The returned closure copies what, because that parameter is gone once note returns. It holds
  // ran, offMain and main by reference, which works because they are declared before every handle
  // below.
  auto note = [&](std::string what) {
    return [&, what] {
      // Stays true once set, so a single check at the end covers every task that ran.
      offMain = offMain || std::this_thread::get_id() != main;
      ran.push_back(what);
    };
  };
  auto first = Tasks::start(note("first"));
  auto read = Tasks::start(note("read early"));
  // The result of this task is itself a task handle, so third.get() further down hands out the
  // inner task.
  auto third = Tasks::start([&] {
    note("third")();
    // Started while the steps run: it waits for the next step.
    return Tasks::start(note("started by third"));
  });
  { auto dropped = Tasks::start(note("dropped")); }
  EXPECT_TRUE(ran.empty()) << "nothing runs before a step or a read";
  EXPECT_FALSE(first.ready());

  read.get();
  EXPECT_EQ(ran, (std::vector<std::string>{"read early"}));

  // Four tasks were started. One was already run by its read and one lost its handle before any
  // step, which leaves first and third. The task that third starts during this pass is not counted
  // in it.
  EXPECT_EQ(Tasks::runSteps(), 2u);
  EXPECT_TRUE(first.ready());
  EXPECT_EQ(ran, (std::vector<std::string>{"read early", "first", "third"}));
  auto later = third.get();
  EXPECT_FALSE(later.ready());
  EXPECT_EQ(Tasks::runSteps(), 1u);
  EXPECT_EQ(ran.back(), "started by third");
  EXPECT_EQ(Tasks::runSteps(), 0u);
  EXPECT_FALSE(offMain);
}

TEST(TasksWithThreads, RunOffTheMainThread) {
  hosttest::TaskModeScope mode(TaskMode::Threads);
  const std::thread::id main = std::this_thread::get_id();
  auto where = Tasks::start([] { return std::this_thread::get_id(); });
  EXPECT_NE(where.get(), main);
  EXPECT_EQ(Tasks::pendingSteps(), 0u);
}

}  // namespace

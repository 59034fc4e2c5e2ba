/*
 * Holds the process-wide task mode and the queue of jobs waiting for the main thread. Tasks::start
 * reads the mode and either launches a thread or hands a job to queueStep, and runSteps later
 * empties the queue. A job that wait() has already run stays queued until then and is skipped by
 * its done flag.
 */
#include "platform/host/Tasks.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

namespace host {

namespace {

TaskMode modeFromEnvironment() {
#ifdef __EMSCRIPTEN__
  return TaskMode::Steps;
#else
  const char* value = std::getenv("BUSGAME_THREADS");
  if (value == nullptr) return TaskMode::Threads;
  const std::string_view v(value);
  // Other spellings, "Off" among them, leave threads on.
  return v == "0" || v == "off" || v == "OFF" ? TaskMode::Steps : TaskMode::Threads;
#endif
}

std::atomic<TaskMode>& currentMode() {
  static std::atomic<TaskMode> mode{modeFromEnvironment()};
  return mode;
}

struct StepQueue {
  std::mutex mutex;
  // Weak, so that the Task alone keeps its job alive and dropping the Task cancels the work.
  std::vector<std::weak_ptr<detail::StepJob>> jobs;
};
StepQueue& stepQueue() {
  static StepQueue queue;
  return queue;
}

}  // namespace

TaskMode Tasks::mode() { return currentMode().load(std::memory_order_relaxed); }

void Tasks::setMode(TaskMode mode) {
#ifdef __EMSCRIPTEN__
  mode = TaskMode::Steps;
#endif
  currentMode().store(mode, std::memory_order_relaxed);
}

void detail::queueStep(const std::shared_ptr<StepJob>& job) {
  std::lock_guard lock(stepQueue().mutex);
  stepQueue().jobs.push_back(job);
}

std::size_t Tasks::runSteps() {
  std::vector<std::weak_ptr<detail::StepJob>> due;
  {
    std::lock_guard lock(stepQueue().mutex);
    if (stepQueue().jobs.empty()) return 0;
    // Taken out under the lock but run after its release: a job that starts another task locks
    // this same mutex in queueStep.
    due.swap(stepQueue().jobs);
  }
  std::size_t ran = 0;
  for (const auto& weak : due) {
    if (auto job = weak.lock(); job && !job->done) {
      job->runOnce();
      ++ran;
    }
  }
  return ran;
}

std::size_t Tasks::pendingSteps() {
  std::lock_guard lock(stepQueue().mutex);
  std::size_t n = 0;
  for (const auto& weak : stepQueue().jobs)
    if (auto job = weak.lock(); job && !job->done) ++n;
  return n;
}

}  // namespace host

#pragma once
// Work handed off the main thread, and the one switch that says whether the
// process makes threads for it.
//
// Threads (the desktop): a task runs on a thread of its own from the moment
// it starts (std::async), and is waited for where its result is read.
// Steps (the browser, which is built without threads; on the desktop with
// BUSGAME_THREADS=0 in the environment): no thread is made. A task runs
// whole on the main thread at the first of: the next runSteps() (World::step
// calls it first thing in every frame, so work started in a frame is done
// at the start of the next) or the first wait() / get() of its result.
// Either way a task gives the same result; only the time it is computed
// differs, and its callers read it at fixed points of the frame.
//
// A steps task whose Task is dropped before it ran never runs (a scene load
// replaced by a newer one); a threads task is waited for by its Task, as a
// std::async future is.

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace host {

enum class TaskMode { Threads, Steps };

namespace detail {
struct StepJob {
  std::function<void()> work;
  bool done = false;
  void runOnce() {
    if (done) return;
    done = true;
    std::function<void()> w = std::move(work);
    w();
  }
};
void queueStep(const std::shared_ptr<StepJob>& job);
}  // namespace detail

template <class T>
class Task {
 public:
  Task() = default;
  bool valid() const { return m_future.valid(); }
  // Finished: get() will not wait or compute. A steps task that has not run is not ready.
  bool ready() const {
    if (m_job) return m_job->done;
    return m_future.valid() && m_future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  // Until it has finished. A steps task runs here, on the calling thread (the main thread).
  void wait() const {
    if (m_job) m_job->runOnce();
    m_future.wait();
  }
  // Once, as std::future::get: the result, or the task's exception thrown again.
  T get() {
    wait();
    return m_future.get();
  }

 private:
  friend class Tasks;
  std::future<T> m_future;
  std::shared_ptr<detail::StepJob> m_job;  // steps mode only
};

class Tasks {
 public:
  // Read once, at the first ask: BUSGAME_THREADS=0 (or "off") selects steps
  // on the desktop. The browser build is always steps.
  static TaskMode mode();
  static bool threaded() { return mode() == TaskMode::Threads; }
  // For tests: the mode of the tasks and network threads made from now on.
  // The browser build stays in steps whatever is asked.
  static void setMode(TaskMode mode);

  template <class F>
  static Task<std::invoke_result_t<F>> start(F&& work) {
    using T = std::invoke_result_t<F>;
    Task<T> task;
    if (threaded()) {
      task.m_future = std::async(std::launch::async, std::forward<F>(work));
      return task;
    }
    auto packaged = std::make_shared<std::packaged_task<T()>>(std::forward<F>(work));
    task.m_future = packaged->get_future();
    task.m_job = std::make_shared<detail::StepJob>();
    task.m_job->work = [packaged] { (*packaged)(); };
    detail::queueStep(task.m_job);
    return task;
  }

  // Main thread: runs every steps task started before the call that has not
  // run yet, in the order they were started (tasks they start wait for the
  // next call). Returns how many ran.
  static std::size_t runSteps();
  // Steps tasks started and not yet run (not those whose Task was dropped).
  static std::size_t pendingSteps();
};

}  // namespace host

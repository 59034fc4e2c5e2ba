#pragma once
// The thread a local ad network reports from. The network hands it each
// report with the network time it is due at; the thread posts the report to
// the World's main-thread queue when the network's clock reaches that time.
//
// The clock is the game's unscaled time, moved by advance() once a frame
// from the main thread (the ads system's earlyUpdate). advance() returns only
// once every report due by then is in the queue, so the frame drains them at
// its fixed point the same frame, whatever the thread's timing: a run with a
// seed replays exactly. Reports due at the same time keep their order.
//
// Without threads (host::Tasks in steps mode, as on the browser) no thread
// is made: advance() posts the due reports itself, in the same order and at
// the same point of the frame, so a seeded run replays the same either way.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace ads {

class NetworkThread {
 public:
  explicit NetworkThread(std::shared_ptr<engine::MainThreadQueue> queue);
  ~NetworkThread();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // Main thread. `report` runs later on the main thread, from the queue.
  void schedule(double dueAt, std::function<void()> report);
  // Main thread: the network's clock is now `now`.
  void advance(double now);
  double now() const;
  std::size_t scheduled() const;

 private:
  struct Job {
    double dueAt;
    unsigned long long order;
    std::function<void()> report;
  };
  void run();
  bool anyDueLocked() const;
  // Moves every due report into the queue, earliest first.
  void postDueLocked();

  std::shared_ptr<engine::MainThreadQueue> m_queue;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_caughtUp;
  std::vector<Job> m_jobs;
  unsigned long long m_nextOrder = 0;
  double m_now = 0.0;
  bool m_stop = false;
  bool m_threaded = false;
  std::thread m_thread;  // started once the rest is ready; none without threads
};

}  // namespace ads

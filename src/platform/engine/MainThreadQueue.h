#pragma once
// Events from other threads (the ad and analytics SDKs report from their
// own), handed to the game on the main thread at one fixed point of the
// World's frame (see World.h). post() is safe from any thread; run() belongs
// to the main thread. Holders keep it by shared_ptr, so a network thread that
// outlives its World posts into a queue nobody drains rather than into freed
// memory.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  // Any thread. Events run in the order they were posted.
  void post(std::function<void()> event);
  // Main thread: runs every event posted before the call, each through
  // `runOne` (the World's error boundary); events they post wait for the
  // next call. Returns how many ran.
  std::size_t run(const std::function<void(const std::function<void()>&)>& runOne);
  std::size_t pending() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<std::function<void()>> m_events;
  std::vector<std::function<void()>> m_running;  // main thread only
};

}  // namespace engine

#include "platform/engine/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> event) {
  std::lock_guard lock(m_mutex);
  m_events.push_back(std::move(event));
}

std::size_t MainThreadQueue::run(const std::function<void(const std::function<void()>&)>& runOne) {
  {
    std::lock_guard lock(m_mutex);
    if (m_events.empty()) return 0;
    m_running.swap(m_events);
  }
  // Kept in a member so a steady frame reuses the same storage.
  std::size_t n = m_running.size();
  for (auto& event : m_running) runOne(event);
  m_running.clear();
  return n;
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(m_mutex);
  return m_events.size();
}

}  // namespace engine

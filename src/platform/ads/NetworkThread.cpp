#include "platform/ads/NetworkThread.h"

#include <algorithm>

#include "platform/engine/MainThreadQueue.h"

namespace ads {

NetworkThread::NetworkThread(std::shared_ptr<engine::MainThreadQueue> queue)
    : m_queue(std::move(queue)), m_thread([this] { run(); }) {}

NetworkThread::~NetworkThread() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void NetworkThread::schedule(double dueAt, std::function<void()> report) {
  std::lock_guard lock(m_mutex);
  m_jobs.push_back({dueAt, m_nextOrder++, std::move(report)});
}

bool NetworkThread::anyDueLocked() const {
  return std::any_of(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return j.dueAt <= m_now; });
}

void NetworkThread::advance(double now) {
  std::unique_lock lock(m_mutex);
  m_now = std::max(m_now, now);
  if (!anyDueLocked()) return;
  m_wake.notify_one();
  m_caughtUp.wait(lock, [&] { return m_stop || !anyDueLocked(); });
}

double NetworkThread::now() const {
  std::lock_guard lock(m_mutex);
  return m_now;
}

std::size_t NetworkThread::scheduled() const {
  std::lock_guard lock(m_mutex);
  return m_jobs.size();
}

void NetworkThread::run() {
  std::unique_lock lock(m_mutex);
  std::vector<Job> due;
  while (true) {
    m_wake.wait(lock, [&] { return m_stop || anyDueLocked(); });
    if (m_stop) break;
    due.clear();
    auto split =
        std::stable_partition(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return j.dueAt > m_now; });
    std::move(split, m_jobs.end(), std::back_inserter(due));
    m_jobs.erase(split, m_jobs.end());
    std::sort(due.begin(), due.end(), [](const Job& a, const Job& b) {
      return a.dueAt != b.dueAt ? a.dueAt < b.dueAt : a.order < b.order;
    });
    // Posted while the main thread waits in advance(), so the frame sees them all.
    for (auto& job : due) m_queue->post(std::move(job.report));
    m_caughtUp.notify_all();
  }
  m_caughtUp.notify_all();
}

}  // namespace ads

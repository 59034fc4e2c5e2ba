/*
 * Holds reports until the network's clock reaches their time, then moves them to the main-thread
 * queue. advance() sets the clock, wakes the thread and waits until it has posted what is due, or
 * posts it directly when there is no thread. One mutex guards the jobs, the clock and the stop
 * flag.
 */
#include "platform/ads/NetworkThread.h"

#include <algorithm>

#include "platform/engine/MainThreadQueue.h"
#include "platform/host/Tasks.h"

namespace ads {

NetworkThread::NetworkThread(std::shared_ptr<engine::MainThreadQueue> queue)
    : m_queue(std::move(queue)), m_threaded(host::Tasks::threaded()) {
  if (m_threaded) m_thread = std::thread([this] { run(); });
}

NetworkThread::~NetworkThread() {
  if (!m_threaded) return;
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

// Wakes nobody: even a report due now waits for the next advance().
void NetworkThread::schedule(double dueAt, std::function<void()> report) {
  std::lock_guard lock(m_mutex);
  m_jobs.push_back({dueAt, m_nextOrder++, std::move(report)});
}

bool NetworkThread::anyDueLocked() const {
  return std::any_of(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return j.dueAt <= m_now; });
}

void NetworkThread::advance(double now) {
  std::unique_lock lock(m_mutex);
  // The clock never runs backwards.
  m_now = std::max(m_now, now);
  if (!anyDueLocked()) return;
  if (!m_threaded) {
    postDueLocked();
    return;
  }
  m_wake.notify_one();
  // Waiting releases the mutex, which the thread needs in order to post.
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

void NetworkThread::postDueLocked() {
  // At time 2, jobs due at 2, 5 and 1 leave 5 waiting and post 1, then 2.
  auto split =
      std::stable_partition(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return j.dueAt > m_now; });
  std::vector<Job> due(std::make_move_iterator(split), std::make_move_iterator(m_jobs.end()));
  m_jobs.erase(split, m_jobs.end());
  std::sort(due.begin(), due.end(), [](const Job& a, const Job& b) {
    return a.dueAt != b.dueAt ? a.dueAt < b.dueAt : a.order < b.order;
  });
  for (auto& job : due) m_queue->post(std::move(job.report));
}

void NetworkThread::run() {
  std::unique_lock lock(m_mutex);
  while (true) {
    m_wake.wait(lock, [&] { return m_stop || anyDueLocked(); });
    // Stopping comes first, so reports still held are not posted.
    if (m_stop) break;
    // Posted while the main thread waits in advance(), so the frame sees them all.
    postDueLocked();
    m_caughtUp.notify_all();
  }
  m_caughtUp.notify_all();
}

}  // namespace ads

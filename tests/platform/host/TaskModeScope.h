#pragma once
// A test's task mode (host::Tasks), put back as it was when the test ends.

#include "platform/host/Tasks.h"

namespace hosttest {

class TaskModeScope {
 public:
  explicit TaskModeScope(host::TaskMode mode) : m_was(host::Tasks::mode()) { host::Tasks::setMode(mode); }
  ~TaskModeScope() { host::Tasks::setMode(m_was); }
  TaskModeScope(const TaskModeScope&) = delete;
  TaskModeScope& operator=(const TaskModeScope&) = delete;

 private:
  host::TaskMode m_was;
};

inline const char* modeName(host::TaskMode mode) {
  return mode == host::TaskMode::Threads ? "Threads" : "Steps";
}

}  // namespace hosttest

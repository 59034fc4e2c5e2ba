#pragma once
// Timed calls by name, delayed destroys and routines, all in game seconds.
// The World runs due entries once per frame, after the per-frame steps.

#include <cstdint>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace engine {

class Component;
class Object;
class World;
struct MethodInfo;

class Scheduler {
 public:
  ~Scheduler();
  void invoke(Component& owner, const MethodInfo& method, double due);
  void destroyLater(Object& object, double due);
  // Runs the routine's first step now.
  void start(Component& owner, Routine routine, double now, World& world);
  void stopRoutinesOf(const Component& owner);
  // Stop every routine whose owner's object is no longer active.
  void stopInactiveRoutines();
  // Run what is due at game time `now`.
  void run(World& world, double now);
  std::size_t pendingInvokes() const { return m_invokes.size(); }
  std::size_t routineCount() const { return m_routines.size(); }

 private:
  struct Invoke {
    Ref<Component> owner;
    const MethodInfo* method;
    double due;
    std::uint64_t order;
  };
  struct Delayed {
    Ref<Object> object;
    double due;
  };
  struct Running {
    Ref<Component> owner;
    Routine::Handle handle;
    double resumeAt;  // for a seconds wait
    long long resumeFrame;
  };
  bool step(Running& r, World& world, double now);

  std::vector<Invoke> m_invokes;
  std::vector<Delayed> m_destroys;
  std::vector<Running> m_routines;
  std::uint64_t m_order = 0;
  bool m_running = false;
};

}  // namespace engine

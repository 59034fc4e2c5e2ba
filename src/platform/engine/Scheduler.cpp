/*
 * Keeps three lists of pending work (timed method calls, delayed destroys and coroutines) and
 * handles them in that order in run(). Targets are held as Ref handles that read as null once the
 * target is gone, so each is looked up just before use. A routine takes its first step in start()
 * and later ones in run(), both through step(). Stopping a routine only clears its owner; its
 * coroutine frame is destroyed by the sweep at the end of run(), or by the destructor.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace engine {

Scheduler::~Scheduler() {
  for (auto& r : m_routines)
    if (r.handle) r.handle.destroy();
}

void Scheduler::invoke(Component& owner, const MethodInfo& method, double due) {
  // Only the pointer to the method is stored, so the MethodInfo must outlive the wait; m_order
  // breaks ties between equal due times.
  m_invokes.push_back(Invoke{Ref<Component>(&owner), &method, due, m_order++});
}

void Scheduler::destroyLater(Object& object, double due) {
  m_destroys.push_back(Delayed{Ref<Object>(&object), due});
}

void Scheduler::start(Component& owner, Routine routine, double now, World& world) {
  Running r{Ref<Component>(&owner), routine.release(), now, world.time().frameCount};
  if (step(r, world, now)) m_routines.push_back(r);
}

// Resume once; false when the routine has ended (and is destroyed).
bool Scheduler::step(Running& r, World& world, double now) {
  auto& promise = r.handle.promise();
  // Cleared so that a seconds wait from the previous step is not taken for a new one.
  promise.wait = Routine::promise_type::Wait::None;
  Component* owner = r.owner.get();
  world.guarded(owner, "routine", [&] {
    r.handle.resume();
    if (promise.error) std::rethrow_exception(std::exchange(promise.error, nullptr));
  });
  if (r.handle.done()) {
    r.handle.destroy();
    r.handle = {};
    return false;
  }
  if (promise.wait == Routine::promise_type::Wait::Seconds) {
    r.resumeAt = now + static_cast<double>(promise.seconds);
    // Even a zero-second wait yields until the next frame; 0.5 s asked at 10.0 resumes at the
    // first run from 10.5 on.
    r.resumeFrame = world.time().frameCount + 1;
  } else {
    r.resumeAt = now;
    r.resumeFrame = world.time().frameCount + 1;
  }
  return true;
}

void Scheduler::stopRoutinesOf(const Component& owner) {
  for (auto& r : m_routines)
    if (r.owner.get() == &owner) r.owner = nullptr;  // swept in run(); never resumed again
}

void Scheduler::stopInactiveRoutines() {
  for (auto& r : m_routines) {
    Component* c = r.owner.get();
    if (c != nullptr && !c->object().activeInHierarchy()) r.owner = nullptr;
  }
}

void Scheduler::run(World& world, double now) {
  // Timed calls: those due now, in order of due time, then of scheduling.
  if (!m_invokes.empty()) {
    std::vector<Invoke> due;
    // Due calls leave the list before they run, since a method may call invoke(); such a new call
    // waits for the next run().
    auto split = std::stable_partition(m_invokes.begin(), m_invokes.end(),
                                       [now](const Invoke& i) { return i.due > now + 1e-9; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(m_invokes.end()));
    m_invokes.erase(split, m_invokes.end());
    std::sort(due.begin(), due.end(), [](const Invoke& a, const Invoke& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& i : due) {
      Component* c = i.owner.get();
      if (c == nullptr) continue;  // the owner is gone: the call is dropped
      const MethodInfo* m = i.method;
      world.guarded(c, m->name.c_str(), [&] { m->call(*c, 0); });
    }
  }

  if (!m_destroys.empty()) {
    auto split = std::stable_partition(m_destroys.begin(), m_destroys.end(),
                                       [now](const Delayed& d) { return d.due > now + 1e-9; });
    std::vector<Delayed> due(split, m_destroys.end());
    m_destroys.erase(split, m_destroys.end());
    for (auto& d : due)
      if (Object* o = d.object.get()) world.destroy(*o);
  }

  // Routines started during this loop already ran their first step.
  std::size_t count = m_routines.size();
  long long frame = world.time().frameCount;
  for (std::size_t i = 0; i < count; ++i) {
    Running& r = m_routines[i];
    Component* c = r.owner.get();
    // An inactive object ends its routines for good; turning active again does not resume them.
    if (c == nullptr || !c->object().activeInHierarchy()) {
      r.owner = nullptr;
      continue;
    }
    if (frame < r.resumeFrame || now + 1e-9 < r.resumeAt) continue;
    Running copy = r;  // step() may add routines and move the vector
    bool alive = step(copy, world, now);
    bool stoppedMeanwhile = m_routines[i].owner.get() == nullptr;
    // Written back by index: after the last step the old handle here points to a destroyed frame,
    // and the null one in copy keeps the sweep from destroying it twice.
    m_routines[i] = copy;
    if (!alive || stoppedMeanwhile) m_routines[i].owner = nullptr;
  }
  // Sweep ended and stopped routines.
  std::erase_if(m_routines, [](Running& r) {
    if (r.owner.get() != nullptr && r.handle) return false;
    if (r.handle) r.handle.destroy();
    return true;
  });
}

}  // namespace engine

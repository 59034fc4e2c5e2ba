/*
 * Forwards a component's requests to its object, its World and the World's scheduler. setEnabled,
 * layoutChanged and lookChanged accept a component that has no object yet; invoke and the routine
 * calls go through world() and need one.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace engine {

Component::~Component() = default;

World& Component::world() const { return m_object->world(); }

void Component::setType(const TypeInfo& type) {
  m_type = &type;
  // A factory could make a subclass of its type; its offsets would differ.
  const bool exact = type.cppType == std::type_index(typeid(*this));
  // A null table makes as() fall back to dynamic_cast, and the full step mask makes the component
  // join every step list, which is slower but right for any subclass.
  m_casts = exact ? &type.casts : nullptr;
  m_steps = exact ? type.steps : std::uint8_t(kEveryStep);
}

void Component::setEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  // The flag is already set here, so whatever the World runs in response sees the new value.
  // Prototypes change silently.
  if (m_object != nullptr && !m_object->isPrototype()) world().componentEnabledChanged(*this);
}

void Component::layoutChanged() {
  if (m_object != nullptr) m_object->layoutChanged();
}

void Component::lookChanged() {
  if (m_object != nullptr) m_object->lookChanged();
}

void Component::invoke(std::string_view method, float delaySeconds) {
  const MethodInfo* m = m_type ? m_type->findMethod(method) : nullptr;
  // A method that takes an int is refused like an unknown one, since a delayed call has no
  // argument to give it.
  if (m == nullptr || m->takesInt) {
    log::error("invoke: " + (m_type ? m_type->name : std::string("component")) + " on '" + m_object->path() +
               "' has no method " + logText(method) + " without arguments");
    return;
  }
  World& w = world();
  w.scheduler().invoke(*this, *m, w.time().time + static_cast<double>(delaySeconds));
}

void Component::startRoutine(Routine routine) {
  if (!routine.valid()) return;
  World& w = world();
  w.scheduler().start(*this, std::move(routine), w.time().time, w);
}

void Component::stopAllRoutines() { world().scheduler().stopRoutinesOf(*this); }

}  // namespace engine

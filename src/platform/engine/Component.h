#pragma once
// Components and behaviours. A component lives on one Object and gets the
// engine's steps through the virtual hooks below; the World runs each hook
// inside the missing-reference boundary.
//
// Order of steps (see docs/architecture.md): awake (the creation step) runs
// when the object first becomes active in the hierarchy, onEnable right after
// it and whenever the component becomes enabled again; start runs once, before
// the first update; update / fixedUpdate / lateUpdate only while enabled and
// active; onDisable when it stops being either; onDestroy once, at the end.

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeSlot.h"

namespace engine {

class Object;
class World;
class TypeInfo;
struct Collision;    // platform/physics
class Collider;      // platform/physics
class RenderTarget;  // platform/render

// The per-frame steps a component class runs (see stepsOf below).
enum StepBits : std::uint8_t { kFixedStep = 1, kFrameStep = 2, kLateStep = 4, kEveryStep = 7 };

class Component : public Instance {
 public:
  ~Component() override;

  Object& object() const { return *m_object; }
  World& world() const;
  const TypeInfo& type() const { return *m_type; }

  // The component's own flag. Setting it to the value it has runs no hook.
  bool enabled() const { return m_enabled; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const { return m_enableHookRan; }
  bool started() const { return m_started; }
  // This component as a T, or null. After the first ask for a class it is a
  // table read, not a cast (TypeSlot.h): lookups run many times a frame.
  template <class T>
  T* as() {
    return m_casts ? m_casts->cast<T>(this) : dynamic_cast<T*>(this);
  }
  template <class T>
  const T* as() const {
    return m_casts ? m_casts->cast<const T>(this) : dynamic_cast<const T*>(this);
  }

  // --- the engine's steps ---
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // Each frame after the systems' early update (pointers routed, an ad's
  // claim on the keys made) and before the fixed steps: where a component
  // turns this frame's actions into what the physics uses, so they act in
  // this frame's physics. Only components that call readsInput() (in their
  // constructor) get it.
  virtual void inputUpdate() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // Physics callbacks, delivered after each physics step to the components on
  // the collider's object and on its rigid body's object.
  virtual void onCollisionEnter(const Collision& collision) {}
  virtual void onTriggerEnter(Collider& other) {}
  virtual void onTriggerStay(Collider& other) {}
  virtual void onTriggerExit(Collider& other) {}
  // Image effect: after a camera on this object renders, the source image
  // can be drawn into the destination. Return false to leave it untouched.
  virtual bool onRenderImage(RenderTarget& source, RenderTarget& destination) { return false; }

  // Schedule one of this component's registered methods by name, after a
  // delay in game seconds. Never cancelled by later events; dropped when the
  // component is destroyed (its scene unloading destroys it).
  void invoke(std::string_view method, float delaySeconds);
  // Start a routine owned by this component. Its first step runs at once,
  // inside this call. It stops when the object is deactivated or destroyed,
  // not when only the component is disabled.
  void startRoutine(Routine routine);
  void stopAllRoutines();

 protected:
  Component() = default;
  void readsInput() { m_readsInput = true; }
  // What a watcher keeps of this component's object is out of date (see
  // Object::watch): setters of what the UI lays out or draws call these.
  void layoutChanged();
  void lookChanged();
  // Sets a drawn value; a watcher hears of it only when it changed.
  template <class T, class U>
  void setLook(T& member, U&& value) {
    if (member == value) return;
    member = std::forward<U>(value);
    lookChanged();
  }
  template <class T, class U>
  void setLayout(T& member, U&& value) {
    if (member == value) return;
    member = std::forward<U>(value);
    layoutChanged();
  }

 private:
  friend class Object;
  friend class World;
  friend class SceneBuilder;
  // Sets the type and, when it is this object's exact class, its cast table.
  void setType(const TypeInfo& type);
  Object* m_object = nullptr;
  const TypeInfo* m_type = nullptr;
  const CastTable* m_casts = nullptr;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_started = false;
  bool m_enableHookRan = false;
  bool m_destroyed = false;
  bool m_startQueued = false;
  bool m_readsInput = false;
  std::uint8_t m_steps = kEveryStep;  // which of the World's step lists it joins
  std::array<int, 3> m_stepSlots{-1, -1, -1};
};

// The per-frame steps that class T has of its own: a class that does not
// override update() (most of a scene's components: renderers, colliders)
// costs the frame's update walk nothing. Found from the declarations, so a
// class whose override lives in a base class counts as having it.
template <class T>
constexpr std::uint8_t stepsOf() {
  using Hook = void (Component::*)();
  return std::uint8_t((std::is_same_v<decltype(&T::fixedUpdate), Hook> ? 0 : kFixedStep) |
                      (std::is_same_v<decltype(&T::update), Hook> ? 0 : kFrameStep) |
                      (std::is_same_v<decltype(&T::lateUpdate), Hook> ? 0 : kLateStep));
}

// Game scripts derive from Behaviour; it is a Component with no extras.
using Behaviour = Component;

}  // namespace engine

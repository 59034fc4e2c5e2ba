#pragma once
// A subsystem the World runs at fixed points of its frame (physics, UI,
// audio, rendering). Components reach theirs with world().system<T>(); a
// world without one (a test) simply has none, and components that need it
// do nothing.

namespace engine {

class World;

class System {
 public:
  virtual ~System() = default;
  // After input and the start steps, before the fixed steps: UI routing.
  virtual void earlyUpdate(World&) {}
  // One fixed step of dt seconds, after the behaviours' fixedUpdate; events
  // found during the step are delivered before it returns.
  virtual void fixedStep(World&, float dt) {}
  // After the late steps.
  virtual void render(World&) {}
  // After the scene's objects are gone, before the next scene is built.
  virtual void sceneUnloaded(World&) {}
};

}  // namespace engine

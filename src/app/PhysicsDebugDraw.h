#pragma once
// Hands the physics debug lines (collider outlines, this frame's ray casts)
// to the renderer while PhysicsSystem::debugDraw is on (F1). Installed
// between the physics and render systems, so its render step runs just
// before the renderer's, which draws the lines and clears them.
//
// It owns the renderer's debug line list: each frame the list starts empty
// and holds this frame's lines only, so nothing drawn while F1 was on
// stays on screen after F1 is off, nor after a scene load.

#include "platform/engine/System.h"

namespace app {

class PhysicsDebugDraw : public engine::System {
 public:
  void render(engine::World& world) override;
};

}  // namespace app

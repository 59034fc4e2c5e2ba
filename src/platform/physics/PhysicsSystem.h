#pragma once
// The physics world (Bullet). The app adds one to the World; components find
// it with world().system<PhysicsSystem>() and do nothing when there is none.
//
// One fixed step, in this order:
//   1. colliders, bodies and movers enabled since the last step join; objects
//      moved by game code move their Bullet objects (teleports)
//   2. Bullet steps once, with the fixed step as its own single sub-step;
//      actions added to dynamicsWorld() (a raycast vehicle) run inside it
//   3. dynamic bodies write their poses to their objects
//   4. contacts and overlaps are read from Bullet's manifolds, turned into
//      events (duplicates removed) and delivered: onCollisionEnter when a
//      contact pair begins, onTriggerEnter / onTriggerStay (every step, for
//      every collider inside, the entering step included) / onTriggerExit
// Events go to every component on the collider's object and, when
// different, on its rigid body's object, enabled or not (so a handler can
// enable a behaviour in response).
//
// Collision rules: a dynamic body collides with everything solid; kinematic
// bodies and movers collide with dynamic bodies only (movers find walls by
// their own sweeps); static colliders never meet each other.
//
// Trigger rules: a trigger reports a collider when at least one of the two
// has a Rigidbody (kinematic counts) or is a CharacterController; a trigger
// and a plain static collider, or two static triggers, report nothing.
// Reports go both ways (each side's components get the other collider). A
// collider that is disabled, deactivated or destroyed while inside a trigger
// produces onTriggerExit at once, both ways, unless its scene is unloading.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/System.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
class ContactTracker;
class PhysicsEvents;
class World;

struct DebugLine {
  glm::vec3 from{0.f};
  glm::vec3 to{0.f};
  glm::vec3 color{1.f};
};

// Add it to the World before the first scene loads: components register in
// their enable hooks.
class PhysicsSystem : public System {
 public:
  struct Settings {
    glm::vec3 gravity{0.f, -9.81f, 0.f};
    // Ray casts ignore trigger volumes by default: the traffic's sensor rays
    // must see the bus through parking markers and warning zones.
    bool queriesHitTriggers = false;
    // "No length limit": rays are this long (metres), far beyond any level.
    float unboundedRayLength = 1e5f;
  };

  // Collision groups of the broadphase. Groups pair as listed in
  // PhysicsSystem.cpp (maskOf); casts use kQueryMask.
  static constexpr int kGroupDynamic = 1;
  static constexpr int kGroupStatic = 2;
  static constexpr int kGroupKinematic = 4;
  static constexpr int kGroupStaticTrigger = 16;
  static constexpr int kGroupCharacter = 32;
  static constexpr int kGroupBodyTrigger = 64;
  static constexpr int kQueryMask = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupCharacter;

  PhysicsSystem();
  explicit PhysicsSystem(Settings settings);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  Settings& settings() { return m_settings; }
  const Settings& settings() const { return m_settings; }
  // Bullet's world, for actions (a raycast vehicle) and constraints. Objects
  // added here directly are not reported to game code.
  btDiscreteDynamicsWorld& dynamicsWorld() { return *m_world; }

  // The closest hit along the ray (direction need not be unit length);
  // infinity or anything longer than Settings::unboundedRayLength means that
  // length. Triggers count only with Settings::queriesHitTriggers. False,
  // and hit untouched, when nothing is hit or the ray is degenerate.
  bool raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity());

  // Debug drawing: with debugDraw set, debugLines() holds collider outlines
  // (built on first call per frame) and every ray cast this frame.
  bool debugDraw = false;
  const std::vector<DebugLine>& debugLines();

  // The matrix to draw an object with: its localToWorld, moved by the
  // interpolation of the dynamic body it belongs to, if any.
  glm::mat4 renderMatrix(const Object& object) const;

  // Physics steps taken so far.
  long long stepCount() const { return m_stepCount; }

  // --- System ---
  void earlyUpdate(World& world) override;
  void fixedStep(World& world, float dt) override;
  void sceneUnloaded(World& world) override;

  // --- used by the components ---
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void addBody(Rigidbody& b);
  void removeBody(Rigidbody& b);
  void addCharacter(CharacterController& c);
  void removeCharacter(CharacterController& c);
  void bodyChanged(Rigidbody& b);  // flags or mass changed: rebuild at the next sync
  // Bring Bullet up to date with the scene: joins, then objects moved by
  // game code (teleports). Runs before each step; queries and moves run it
  // once per frame.
  void sync();
  // After a mover moved: its Bullet object follows at once.
  void characterMoved(CharacterController& c);
  // Joins, and once per frame the transform pass (movers and queries).
  void syncForQuery();
  float fixedDeltaTime() const { return m_fixedDt; }

 private:
  void attach(Collider& c);
  // deliverNow: exits go out at once (a collider left during game code);
  // otherwise they wait for the next step's delivery.
  void detach(Collider& c, bool deliverNow);
  glm::vec3 velocityOf(const Collider& c) const;
  void syncTopology();
  bool unloading(Collider& c) const;
  void rebuildBody(Rigidbody& b);
  void removeBodyFromWorld(Rigidbody& b);
  void syncTransforms();
  void writeBack();
  Rigidbody* ownerOf(const Collider& c) const;
  void addLine(const glm::vec3& a, const glm::vec3& b, const glm::vec3& color);
  class DebugCollector;

  Settings m_settings;
  World* m_gameWorld = nullptr;
  std::unique_ptr<btOverlapFilterCallback> m_filter;  // outlives the world that calls it
  std::unique_ptr<DebugCollector> m_debugDrawer;
  std::unique_ptr<btDefaultCollisionConfiguration> m_config;
  std::unique_ptr<btCollisionDispatcher> m_dispatcher;
  std::unique_ptr<btBroadphaseInterface> m_broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
  std::unique_ptr<btDiscreteDynamicsWorld> m_world;
  std::unique_ptr<ContactTracker> m_contacts;
  std::unique_ptr<PhysicsEvents> m_events;

  std::vector<Collider*> m_colliders;  // registered, not movers
  std::vector<Collider*> m_pending;    // registered, waiting to join
  std::vector<Rigidbody*> m_bodies;
  std::vector<CharacterController*> m_characters;
  bool m_ownersDirty = false;  // a body joined or left: every collider's owner may change
  std::uint64_t m_nextSerial = 1;
  long long m_transformsSyncedFrame = -1;
  int m_nextOwnerId = 1;
  float m_fixedDt = 1.f / 50.f;
  long long m_stepCount = 0;

  std::vector<DebugLine> m_rayLines;
  std::vector<DebugLine> m_outlines;
  std::vector<DebugLine> m_debugLines;
  bool m_outlinesFresh = false;
};

}  // namespace engine

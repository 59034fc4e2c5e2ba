/*
 * Keeps a Bullet world in step with scene objects, runs the fixed step and turns contacts into
 * game events. Registration mostly just queues work: syncTopology() gives waiting colliders their
 * shapes and owners, then rebuilds bodies marked dirty, and syncTransforms() carries poses changed
 * by game code into Bullet. fixedStep() runs both, steps Bullet, writes dynamic poses back and
 * only then queues and delivers events. Raycasts go through the same sync, so they also see
 * colliders that have just joined. The synced pose stored in each component is how a move by game
 * code is told from one made by physics.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/physics/PhysicsMath.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

// Which groups pair in the broadphase; symmetric. Static geometry meets only
// what moves under physics and triggers on bodies; kinematic bodies and
// movers meet dynamic bodies and triggers (a mover finds walls by sweeps).
int maskOf(int group) {
  using P = PhysicsSystem;
  // Bullet gets one group and one mask per object, so a pair has to be allowed from both sides.
  // Static is 2 with mask 1 | 64 = 65, and kinematic is 4 with mask 1 | 16 | 64 = 81; 4 & 65 is 0,
  // so the two never pair. A change to one case needs the matching change in the other.
  switch (group) {
    case P::kGroupStatic:
      return P::kGroupDynamic | P::kGroupBodyTrigger;
    case P::kGroupKinematic:
    case P::kGroupCharacter:
      return P::kGroupDynamic | P::kGroupStaticTrigger | P::kGroupBodyTrigger;
    case P::kGroupStaticTrigger:
      return P::kGroupDynamic | P::kGroupKinematic | P::kGroupCharacter | P::kGroupBodyTrigger;
    default:  // dynamic bodies and triggers on bodies meet everything
      return P::kGroupDynamic | P::kGroupStatic | P::kGroupKinematic | P::kGroupCharacter |
             P::kGroupStaticTrigger | P::kGroupBodyTrigger;
  }
}

// Group masks, and no pairs between the parts of one body (its compound and
// the triggers riding on it share an owner id in user index 2).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Installing this callback replaces Bullet's own group test, so both directions have to be
    // checked here.
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
      return false;
    // Owner ids count up from 1; static colliders and the triggers not on a body carry 0, which
    // means no owner. Two objects with id 5 are dropped as one body, while 0 and 0 still pair if
    // their groups allow it.
    const int a = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
    const int b = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
    return a <= 0 || a != b;
  }
};

// Closest hit among our colliders, with the compound part that was hit.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  // Index reported with the latest accepted hit, or -1 when Bullet gave no shape info. It counts
  // as a part number only when the object hit has a compound shape; for a lone triangle mesh it is
  // a triangle number, so raycast() checks the shape first.
  int part = -1;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    // Objects added straight to dynamicsWorld() lack the tag, so rays pass through them and their
    // user pointer is never read as a Collider.
    return isOurs(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Bullet passes on only hits nearer than the closest so far, so the last index stored belongs
    // to the final hit.
    btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    return f;
  }
};

}  // namespace

// Receives Bullet's debug drawing and stores the lines in a vector lent by debugLines(). Without a
// target, lines are dropped; contact points and text are ignored in any case.
class PhysicsSystem::DebugCollector : public btIDebugDraw {
 public:
  std::vector<DebugLine>* out = nullptr;
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    if (out != nullptr) out->push_back({toGlm(from), toGlm(to), toGlm(color)});
  }
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
  void reportErrorWarning(const char* text) override { log::warning(std::string("physics: ") + text); }
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { m_mode = mode; }
  int getDebugMode() const override { return m_mode; }

 private:
  // Wireframe mode is what makes debugDrawWorld() emit shape outlines.
  int m_mode = DBG_DrawWireframe;
};

PhysicsSystem::PhysicsSystem() : PhysicsSystem(Settings{}) {}

PhysicsSystem::PhysicsSystem(Settings settings) : m_settings(settings) {
  if (!isFinite(m_settings.gravity)) {
    log::error("PhysicsSystem: gravity is not finite; using (0, -9.81, 0)");
    m_settings.gravity = glm::vec3(0.f, -9.81f, 0.f);
  }
  // Written as a negated comparison so that NaN, for which every comparison is false, is rejected
  // along with zero and negative lengths.
  if (!(m_settings.unboundedRayLength > 0.f) || !std::isfinite(m_settings.unboundedRayLength)) {
    log::error("PhysicsSystem: unboundedRayLength must be a positive length; using 1e5 m");
    m_settings.unboundedRayLength = 1e5f;
  }
  // Bullet keeps bare pointers to the helpers it is given, so they are created before the world
  // and are members declared ahead of it, which destroys them after it.
  m_filter = std::make_unique<PairFilter>();
  m_debugDrawer = std::make_unique<DebugCollector>();
  // Pools for contact manifolds and pair algorithms, sized for a level (a
  // few hundred colliders, far fewer touching pairs); past them Bullet
  // allocates from the heap. Its defaults of 4,096 each kept 3.6 MB.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  m_config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
  m_broadphase = std::make_unique<btDbvtBroadphase>();
  m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                      m_config.get());
  m_world->setGravity(toBt(m_settings.gravity));
  m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
  // Static geometry is not touched every step; moves update it explicitly.
  m_world->setForceUpdateAllAabbs(false);
  m_contacts = std::make_unique<ContactTracker>();
  m_events = std::make_unique<PhysicsEvents>();
  m_world->setDebugDrawer(m_debugDrawer.get());
}

PhysicsSystem::~PhysicsSystem() {
  // Components normally left through onDisable before the systems go; cut
  // whatever is still registered loose so nothing points here, and tell no
  // game code about it.
  m_gameWorld = nullptr;
  // Loops over copies, because each remove call erases from the member list. Colliders go before
  // bodies: detaching a part still touches its body's compound, and removeBody() then finds no
  // parts to put back in the queue.
  for (Collider* c : std::vector<Collider*>(m_colliders)) removeCollider(*c);
  for (CharacterController* c : std::vector<CharacterController*>(m_characters)) removeCharacter(*c);
  for (Rigidbody* b : std::vector<Rigidbody*>(m_bodies)) removeBody(*b);
  m_world->setDebugDrawer(nullptr);
}

bool PhysicsSystem::unloading(Collider& c) const {
  // While a scene unloads (or the World closes) there is no active scene;
  // only objects kept across loads are still in the one that remains.
  if (m_gameWorld == nullptr || m_gameWorld->activeScene() != nullptr) return false;
  // The first remaining root shows which scene is kept. A collider under any other scene is
  // unloading, and so is every collider when no roots remain.
  const std::vector<Object*> kept = m_gameWorld->roots();
  return kept.empty() || c.object().root().scene() != kept.front()->scene();
}

// ---------------------------------------------------------------- registration

void PhysicsSystem::addCollider(Collider& c) {
  if (c.m_system == this) return;
  m_gameWorld = &c.world();
  c.m_system = this;
  // Each registration takes a new serial, from the counter movers also use, so a collider that
  // leaves and returns gets a different number.
  c.m_serial = m_nextSerial++;
  m_colliders.push_back(&c);
  // No Bullet object is made yet. By the time attach() runs in the next sync, bodies enabled after
  // this collider have registered too, so ownerOf() can find them.
  c.m_pendingAttach = true;
  m_pending.push_back(&c);
}

void PhysicsSystem::removeCollider(Collider& c) {
  if (c.m_system != this) return;
  detach(c, true);
  std::erase(m_colliders, &c);
  // The collider may leave before it ever joined; the waiting list must not keep a pointer to it.
  std::erase(m_pending, &c);
  c.m_system = nullptr;
  c.m_pendingAttach = false;
}

void PhysicsSystem::addBody(Rigidbody& b) {
  if (b.m_system == this) return;
  m_gameWorld = &b.world();
  b.m_system = this;
  // A positive id marks the body's compound and its riding triggers as one unit for PairFilter.
  // Movers draw from the same counter, so ids do not clash.
  b.m_ownerId = m_nextOwnerId++;
  b.m_dirty = true;
  m_bodies.push_back(&b);
  // Colliders already in the world as static may sit under this body, so the next sync compares
  // every owner again.
  m_ownersDirty = true;
}

void PhysicsSystem::removeBody(Rigidbody& b) {
  if (b.m_system != this) return;
  // Its parts and the triggers riding on it become static (or join a body
  // further up) at the next sync.
  for (Collider* c : std::vector<Collider*>(m_colliders))
    if (c->m_body == &b) {
      detach(*c, true);
      // The collider stays registered and only changes owner, so it goes back to the waiting list
      // instead of through removeCollider().
      c->m_pendingAttach = true;
      m_pending.push_back(c);
    }
  removeBodyFromWorld(b);
  b.m_colliders.clear();
  std::erase(m_bodies, &b);
  // From here ownerOf() passes over this component, although it may still be on its object, and
  // looks further up the hierarchy.
  b.m_system = nullptr;
  m_ownersDirty = true;
}

void PhysicsSystem::bodyChanged(Rigidbody& b) {
  if (b.m_system != this) return;
  // Only sets a mark, so several changes before the next sync cost one rebuild.
  b.m_dirty = true;
}

void PhysicsSystem::addCharacter(CharacterController& c) {
  if (c.m_system == this) return;
  m_gameWorld = &c.world();
  c.m_system = this;
  c.m_serial = m_nextSerial++;
  m_characters.push_back(&c);
  // Unlike other colliders, a mover gets its Bullet object at once and never enters the waiting
  // list.
  glm::vec3 scale = worldScale(c.object());
  c.m_shape = c.createShape(scale);
  c.m_shape->setUserPointer(&c);
  btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, c.m_shape.get());
  auto body = std::make_unique<btRigidBody>(info);
  // Bullet marks a body built with zero mass as static; that flag is swapped for the kinematic one
  // so the body may move.
  body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                          btCollisionObject::CF_KINEMATIC_OBJECT);
  body->forceActivationState(DISABLE_DEACTIVATION);
  // The pointer is stored as void* and read back as a Collider, so it has to be converted to that
  // base before it is stored.
  body->setUserPointer(static_cast<Collider*>(&c));
  body->setUserIndex3(kOurObjectTag);
  // An id of its own keeps PairFilter from taking the mover for part of some body.
  body->setUserIndex2(m_nextOwnerId++);
  body->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(c.capsuleCenter())));
  // Bullet derives a kinematic body's velocity from the change between this transform and the
  // current one. Left at the origin, a mover starting 10 m away would appear to move at 10 / 0.02
  // = 500 m/s in a first step of 0.02 s.
  body->setInterpolationWorldTransform(body->getWorldTransform());
  m_world->addRigidBody(body.get(), kGroupCharacter, maskOf(kGroupCharacter));
  c.m_own = std::move(body);
  c.m_inWorld = true;
  c.m_syncedPosition = c.object().position();
  c.m_syncedRotation = c.object().rotation();
}

void PhysicsSystem::removeCharacter(CharacterController& c) {
  if (c.m_system != this) return;
  detach(c, true);
  std::erase(m_characters, &c);
  c.m_system = nullptr;
}

// ---------------------------------------------------------------- joining and leaving

Rigidbody* PhysicsSystem::ownerOf(const Collider& c) const {
  // Starts at the collider's own object and climbs, so the nearest registered body wins. Bodies
  // not registered here are skipped, which lets a collider fall to one further up.
  for (const Object* o = &c.object(); o != nullptr; o = o->parentPtr())
    if (Rigidbody* b = o->getComponentPtr<Rigidbody>(); b != nullptr && b->m_system == this) return b;
  return nullptr;
}

void PhysicsSystem::attach(Collider& c) {
  // Cleared before the shape is built, so a collider whose shape fails is not retried at every
  // sync. It gets another try once a body joins or leaves, because syncTopology() then finds it
  // outside the world.
  c.m_pendingAttach = false;
  Rigidbody* body = ownerOf(c);
  c.m_shape = c.createShape(worldScale(c.object()));
  if (!c.m_shape) return;  // the collider logged why
  c.m_shape->setUserPointer(&c);
  c.m_body = body;
  c.m_syncedPosition = c.object().position();
  c.m_syncedRotation = c.object().rotation();
  // The centre goes through the object's full transform, scale included; the shape has the scale
  // built in, so the pose needs only position and rotation.
  const btTransform pose = toBt(c.object().transformPoint(c.center), c.m_syncedRotation);
  if (c.isTrigger) {
    auto sensor = std::make_unique<btCollisionObject>();
    sensor->setCollisionShape(c.m_shape.get());
    sensor->setCollisionFlags(sensor->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                              btCollisionObject::CF_STATIC_OBJECT);
    // Always awake, so bodies asleep inside still count as inside.
    sensor->forceActivationState(DISABLE_DEACTIVATION);
    sensor->setWorldTransform(pose);
    sensor->setUserPointer(&c);
    sensor->setUserIndex3(kOurObjectTag);
    // Sharing the body's id stops a trigger from reporting the parts of the body it rides on.
    sensor->setUserIndex2(body != nullptr ? body->m_ownerId : 0);
    const int group = body != nullptr ? kGroupBodyTrigger : kGroupStaticTrigger;
    m_world->addCollisionObject(sensor.get(), group, maskOf(group));
    c.m_own = std::move(sensor);
  } else if (body != nullptr) {
    if (c.isConcave() && !body->isKinematic())
      log::warning(c.type().name + " on '" + c.object().path() +
                   "': a triangle mesh on a moving body collides with convex shapes only");
    // A solid part gets no Bullet object of its own. rebuildBody() adds its shape to the body's
    // compound later in the same syncTopology() pass.
    body->m_colliders.push_back(&c);
    body->m_dirty = true;
  } else {
    // Zero mass makes a Bullet body static.
    btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, c.m_shape.get());
    auto still = std::make_unique<btRigidBody>(info);
    still->setWorldTransform(pose);
    still->setUserPointer(&c);
    still->setUserIndex3(kOurObjectTag);
    still->setUserIndex2(0);
    m_world->addRigidBody(still.get(), kGroupStatic, maskOf(kGroupStatic));
    c.m_own = std::move(still);
  }
  c.m_inWorld = true;
}

void PhysicsSystem::detach(Collider& c, bool deliverNow) {
  const bool reportExits = !unloading(c);
  // forget() has to run even while unloading, so that the tracker drops its pairs with this
  // collider; only the exit events are skipped.
  for (const auto& pair : m_contacts->forget(c)) {
    if (!reportExits) continue;
    m_events->queueBoth(PhysicsEvents::Kind::kTriggerExit, *pair.a, *pair.b);
  }
  if (c.m_own) {
    // The Bullet world holds bare pointers, so the object has to leave it before reset() frees it.
    if (auto* rb = btRigidBody::upcast(c.m_own.get())) {
      m_world->removeRigidBody(rb);
    } else {
      m_world->removeCollisionObject(c.m_own.get());
    }
    c.m_own.reset();
  }
  // Triggers riding on a body are not in its part list or compound; their own object, removed
  // above, was all they had.
  if (Rigidbody* b = c.m_body; b != nullptr && !c.isTrigger) {
    auto it = std::find(b->m_colliders.begin(), b->m_colliders.end(), &c);
    if (it != b->m_colliders.end()) {
      b->m_colliders.erase(it);
      // The compound must not keep a shape about to be freed, nor the body a
      // pointer to it; the body is rebuilt (and its stale contacts dropped)
      // before the next step or query.
      b->m_compound->removeChildShape(c.m_shape.get());
      if (b->m_body->getUserPointer() == &c)
        b->m_body->setUserPointer(b->m_colliders.empty() ? nullptr : b->m_colliders.front());
      b->m_dirty = true;
    }
  }
  c.m_body = nullptr;
  // Freed only now that neither the collider's own object nor the body's compound uses it.
  c.m_shape.reset();
  c.m_inWorld = false;
  // Delivery comes last, so handlers find the collider fully out of Bullet. syncTopology() passes
  // false because it is looping over m_colliders, which a handler could change.
  if (deliverNow && m_gameWorld != nullptr) m_events->deliver(*m_gameWorld);
}

void PhysicsSystem::removeBodyFromWorld(Rigidbody& b) {
  if (!b.m_inWorld) return;
  // Only leaves the world; the btRigidBody itself is kept and rebuildBody() adds it again.
  m_world->removeRigidBody(b.m_body.get());
  b.m_inWorld = false;
}

void PhysicsSystem::rebuildBody(Rigidbody& b) {
  b.m_dirty = false;
  // Bullet reads group and mask when a body is added, so a switch between dynamic and kinematic
  // needs the body taken out and put back. Leaving also drops its cached pairs.
  removeBodyFromWorld(b);
  btCompoundShape& compound = *b.m_compound;
  while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  if (b.m_colliders.empty()) return;  // nothing to collide with: it stays out of the world

  Object& o = b.object();
  const glm::vec3 position = o.position();
  const glm::quat rotation = o.rotation();
  // Bullet places a body's origin at its centre of mass, so part positions are measured from this
  // point and not from the object's origin.
  const glm::vec3 bodyPosition = o.transformPoint(b.m_centerOfMass);
  const glm::quat inverse = glm::inverse(rotation);
  for (Collider* c : b.m_colliders) {
    // Turns the world offset into the body's frame. With an unrotated, unscaled body at (10, 0,
    // 0), centre of mass (0, 1, 0) and a part centred at (10, 3, 0), the part lands at (0, 2, 0).
    // Scale is not divided out, because the shapes are already built at world size.
    glm::vec3 at = inverse * (c->object().transformPoint(c->center) - bodyPosition);
    glm::quat turn = glm::normalize(inverse * c->object().rotation());
    compound.addChildShape(toBt(at, turn), c->m_shape.get());
  }
  // The inertia computed below is based on the compound's bounding box, so the box must cover the
  // new parts first.
  compound.recalculateLocalAabb();

  btRigidBody& body = *b.m_body;
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.m_isKinematic) {
    body.setMassProps(0.f, btVector3(0.f, 0.f, 0.f));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
    body.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
  } else {
    btVector3 inertia(0.f, 0.f, 0.f);
    compound.calculateLocalInertia(b.m_mass, inertia);
    body.setMassProps(b.m_mass, inertia);
  }
  // Has to follow setMassProps(), which marks a massless body static. Writing back the flags
  // worked out beforehand clears that mark and leaves a kinematic body kinematic only.
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
  body.setCenterOfMassTransform(toBt(bodyPosition, rotation));
  body.setUserPointer(b.m_colliders.front());
  body.setUserIndex3(kOurObjectTag);
  body.setUserIndex2(b.m_ownerId);
  const int group = b.m_isKinematic ? kGroupKinematic : kGroupDynamic;
  m_world->addRigidBody(&body, group, maskOf(group));
  body.forceActivationState(b.m_isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  // A rebuilt body may have lost the part it was resting on, so it must not stay asleep.
  body.activate(true);
  b.m_inWorld = true;
  b.applyMaterial();
  // Recording the current pose keeps syncTransforms() from taking the rebuild for a move, and
  // setting the previous pose to match gives interpolation nothing to blend across.
  b.m_syncedPosition = position;
  b.m_syncedRotation = rotation;
  b.m_previousPosition = position;
  b.m_previousRotation = rotation;
}

void PhysicsSystem::syncTopology() {
  if (m_ownersDirty) {
    m_ownersDirty = false;
    for (Collider* c : m_colliders) {
      if (c->m_pendingAttach) continue;
      // Only colliders whose nearest body changed, or that are not in the world, are taken out and
      // queued; the rest keep their Bullet objects and contacts.
      if (c->m_inWorld && ownerOf(*c) == c->m_body) continue;
      detach(*c, false);
      c->m_pendingAttach = true;
      m_pending.push_back(c);
    }
  }
  if (!m_pending.empty()) {
    auto pending = std::move(m_pending);
    m_pending.clear();
    // attach() clears the pending flag, so a collider listed twice joins once, and one that has
    // left since is skipped.
    for (Collider* c : pending)
      if (c->m_system == this && c->m_pendingAttach) attach(*c);
  }
  // Runs last because attaching or detaching a part marks its body dirty; each such body is then
  // rebuilt once, whatever the number of parts.
  for (Rigidbody* b : m_bodies)
    if (b->m_dirty) rebuildBody(*b);
}

// ---------------------------------------------------------------- transforms

void PhysicsSystem::syncTransforms() {
  // Lets later queries in this frame skip the transform pass.
  if (m_gameWorld != nullptr) m_transformsSyncedFrame = m_gameWorld->time().frameCount;
  for (Rigidbody* b : m_bodies) {
    if (!b->m_inWorld) continue;
    Object& o = b->object();
    const glm::vec3 p = o.position();
    const glm::quat r = o.rotation();
    // Exact comparison works because the synced values are read from the object itself, so an
    // object nobody moved compares equal.
    if (p == b->m_syncedPosition && r == b->m_syncedRotation) continue;
    // A NaN or infinite pose is kept out of Bullet, which stays at the last good one. The synced
    // pose is unchanged too, so the object is looked at again next time.
    if (!isFinite(p) || !isFinite(r)) continue;
    btRigidBody& body = *b->m_body;
    const btTransform t = toBt(o.transformPoint(b->m_centerOfMass), r);
    if (b->m_isKinematic) {
      // Bullet derives a kinematic body's velocity from this move.
      body.setWorldTransform(t);
    } else {
      body.setCenterOfMassTransform(t);
      body.activate(true);
      // A teleport resets the interpolation start; otherwise the body would be drawn sliding
      // across the gap.
      b->m_previousPosition = p;
      b->m_previousRotation = r;
    }
    // Needed because the world does not refresh all bounding boxes by itself; without it, queries
    // before the next step would look for the body in its old place.
    m_world->updateSingleAabb(&body);
    b->m_syncedPosition = p;
    b->m_syncedRotation = r;
  }
  for (Collider* c : m_colliders) {
    // Static colliders and triggers have an object of their own; solid parts of a body have none
    // and move with its compound.
    if (!c->m_own) continue;
    Object& o = c->object();
    const glm::vec3 p = o.position();
    const glm::quat r = o.rotation();
    if (p == c->m_syncedPosition && r == c->m_syncedRotation) continue;
    if (!isFinite(p) || !isFinite(r)) continue;
    c->m_own->setWorldTransform(toBt(o.transformPoint(c->center), r));
    m_world->updateSingleAabb(c->m_own.get());
    c->m_syncedPosition = p;
    c->m_syncedRotation = r;
  }
  for (CharacterController* c : m_characters) {
    if (!c->m_own) continue;
    const glm::vec3 p = c->object().position();
    // Rotation is not compared, as the capsule is kept upright whatever way the object faces.
    if (p == c->m_syncedPosition) continue;
    characterMoved(*c);
  }
}

void PhysicsSystem::characterMoved(CharacterController& c) {
  if (!c.m_own) return;
  const glm::vec3 center = c.capsuleCenter();
  if (!isFinite(center)) return;
  c.m_own->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
  m_world->updateSingleAabb(c.m_own.get());
  // Marks the move as handled, so syncTransforms() does not repeat it.
  c.m_syncedPosition = c.object().position();
}

void PhysicsSystem::syncForQuery() {
  if (m_gameWorld == nullptr || m_transformsSyncedFrame != m_gameWorld->time().frameCount) {
    sync();
  } else {
    // Joins still run on every query, so a collider enabled a moment ago can be hit. An object
    // moved after this frame's transform pass is seen at its earlier pose until the next full
    // sync.
    syncTopology();
  }
}

void PhysicsSystem::sync() {
  // Joining comes first: it creates the Bullet objects and records their poses, so the transform
  // pass has only real moves left to handle.
  syncTopology();
  syncTransforms();
}

void PhysicsSystem::writeBack() {
  for (Rigidbody* b : m_bodies) {
    if (!b->m_inWorld || b->m_isKinematic || !b->m_body->isActive()) continue;
    const btTransform& t = b->m_body->getCenterOfMassTransform();
    const glm::quat r = toGlm(t.getRotation());
    Object& o = b->object();
    // The body's origin is the centre of mass; the object's is offset from it.
    const glm::vec3 offset = glm::vec3(o.localToWorld() * glm::vec4(b->m_centerOfMass, 0.f));
    // Undoes the old rotation and applies the new one. With an offset of (0, 1, 0) on an unrotated
    // object and a new turn of 90 degrees about z, this gives (-1, 0, 0), so a Bullet origin at
    // (5, 5, 0) puts the object at (6, 5, 0).
    const glm::vec3 objectOffset = r * (glm::inverse(o.rotation()) * offset);
    o.setPositionAndRotation(toGlm(t.getOrigin()) - objectOffset, r);
    // Read back from the object rather than taken from Bullet, since rounding in the setter would
    // otherwise look like a teleport at the next sync.
    b->m_syncedPosition = o.position();
    b->m_syncedRotation = o.rotation();
  }
}

// ---------------------------------------------------------------- the step

void PhysicsSystem::earlyUpdate(World& world) {
  m_gameWorld = &world;
  // Ray lines last for one frame, and the outlines are built again when next asked for.
  m_rayLines.clear();
  m_outlinesFresh = false;
}

void PhysicsSystem::fixedStep(World& world, float dt) {
  m_gameWorld = &world;
  if (!(dt > 0.f)) return;
  m_fixedDt = dt;
  sync();
  for (Rigidbody* b : m_bodies) {
    if (!b->m_inWorld) continue;
    // The solver changes velocities during the step, so the speed at impact has to be saved
    // beforehand for onCollisionEnter.
    b->m_velocityBeforeStep = b->velocity();
    b->m_previousPosition = b->m_syncedPosition;
    b->m_previousRotation = b->m_syncedRotation;
  }
  m_world->stepSimulation(dt, 1, dt);
  ++m_stepCount;
  // Poses are written before events go out, so handlers see objects where the step left them.
  writeBack();

  ContactTracker::StepResult& result = m_contacts->update(*m_dispatcher);
  for (auto& p : result.began) {
    if (p.trigger) {
      m_events->queueBoth(PhysicsEvents::Kind::kTriggerEnter, *p.a, *p.b);
      continue;
    }
    const glm::vec3 relative = velocityOf(*p.a) - velocityOf(*p.b);
    // Copied before the contacts are moved into the first event. Each side gets its own view: if a
    // falls at (0, -5, 0) onto a static b, a hears (0, -5, 0) and b hears (0, 5, 0), with the
    // normals reversed as well.
    std::vector<ContactPoint> flipped = p.contacts;
    for (auto& c : flipped) c.normal = -c.normal;
    m_events->queue(PhysicsEvents::Kind::kCollisionEnter, *p.a, *p.b, std::move(p.contacts), relative);
    m_events->queue(PhysicsEvents::Kind::kCollisionEnter, *p.b, *p.a, std::move(flipped), -relative);
  }
  for (auto& p : result.triggersInside) {
    m_events->queueBoth(PhysicsEvents::Kind::kTriggerStay, *p.a, *p.b);
  }
  for (auto& p : result.triggersEnded) {
    m_events->queueBoth(PhysicsEvents::Kind::kTriggerExit, *p.a, *p.b);
  }
  // Delivered only after all results are queued, because a handler may disable a collider and so
  // change the tracker while its lists are being read.
  m_events->deliver(world);
}

void PhysicsSystem::sceneUnloaded(World&) {
  // Remaining pairs and undelivered events are dropped, so no exits are sent for them.
  m_contacts->clear();
  m_events->clear();
  m_rayLines.clear();
  m_debugLines.clear();
}

glm::vec3 PhysicsSystem::velocityOf(const Collider& c) const {
  if (auto* mover = dynamic_cast<const CharacterController*>(&c)) return mover->velocity();
  // Static and kinematic colliders count as standing still here, even when a kinematic body is
  // being moved.
  if (c.m_body != nullptr && !c.m_body->m_isKinematic) return c.m_body->m_velocityBeforeStep;
  return glm::vec3(0.f);
}

// ---------------------------------------------------------------- queries

bool PhysicsSystem::raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                            float maxDistance) {
  if (!isFinite(origin) || !isFinite(direction) || std::isnan(maxDistance) || !(maxDistance > 0.f))
    return false;
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !std::isfinite(length)) return false;
  syncForQuery();
  const glm::vec3 dir = direction / length;
  // The default infinite distance becomes the configured limit, since Bullet needs a finite end
  // point.
  const float reach = std::min(maxDistance, m_settings.unboundedRayLength);
  const glm::vec3 end = origin + dir * reach;
  RayCallback cb(toBt(origin), toBt(end));
  // The ray poses as a dynamic object because every mask in maskOf() includes that group; which
  // groups it can hit is then decided by the ray's own mask alone.
  cb.m_collisionFilterGroup = kGroupDynamic;
  cb.m_collisionFilterMask =
      m_settings.queriesHitTriggers ? (kQueryMask | kGroupStaticTrigger | kGroupBodyTrigger) : kQueryMask;
  m_world->rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
  const bool found = cb.hasHit();
  Collider* collider = nullptr;
  if (found) {
    const bool compound = cb.m_collisionObject->getCollisionShape()->isCompound();
    collider = Collider::fromCollisionObject(cb.m_collisionObject, compound ? cb.part : -1);
  }
  if (debugDraw)
    addLine(origin, found ? toGlm(cb.m_hitPointWorld) : end,
            found ? glm::vec3(1.f, 0.2f, 0.2f) : glm::vec3(0.4f, 1.f, 0.4f));
  if (!found || collider == nullptr) return false;
  hit.collider = collider;
  hit.object = Ref<Object>(&collider->object());
  hit.point = toGlm(cb.m_hitPointWorld);
  glm::vec3 n = toGlm(cb.m_hitNormalWorld);
  const float nl = glm::length(n);
  // A zero normal cannot be normalised, so the reverse of the ray direction stands in for it.
  n = nl > 0.f ? n / nl : -dir;
  if (glm::dot(n, dir) > 0.f) n = -n;  // triangles hit from behind
  hit.normal = n;
  // The fraction runs along the clamped ray: 0.25 of a 40 m reach is 10 m.
  hit.distance = cb.m_closestHitFraction * reach;
  return true;
}

// ---------------------------------------------------------------- drawing

void PhysicsSystem::addLine(const glm::vec3& a, const glm::vec3& b, const glm::vec3& color) {
  m_rayLines.push_back({a, b, color});
}

const std::vector<DebugLine>& PhysicsSystem::debugLines() {
  m_debugLines.clear();
  if (!debugDraw) return m_debugLines;
  // Outlines are collected once per frame, while rays are appended on each call, so those cast
  // since the last call show up. The returned vector is refilled by the next call.
  if (!m_outlinesFresh) {
    m_outlines.clear();
    m_debugDrawer->out = &m_outlines;
    m_world->debugDrawWorld();
    m_debugDrawer->out = nullptr;
    m_outlinesFresh = true;
  }
  m_debugLines = m_outlines;
  m_debugLines.insert(m_debugLines.end(), m_rayLines.begin(), m_rayLines.end());
  return m_debugLines;
}

glm::mat4 PhysicsSystem::renderMatrix(const Object& object) const {
  const glm::mat4 m = object.localToWorld();
  const Rigidbody* b = object.getComponentInParent<Rigidbody>();
  if (b == nullptr || b->m_system != this || !b->m_inWorld || b->m_isKinematic) return m;
  const Object& bo = b->object();
  const glm::mat4 now = glm::translate(glm::mat4(1.f), bo.position()) * glm::mat4_cast(bo.rotation());
  const glm::mat4 drawn =
      glm::translate(glm::mat4(1.f), b->interpolatedPosition()) * glm::mat4_cast(b->interpolatedRotation());
  // Takes the object out of the body's current pose and puts it into the interpolated one. If the
  // body is at (2, 0, 0) and drawn at (1.5, 0, 0), both unrotated, a child at (2, 1, 0) is drawn
  // at (1.5, 1, 0). Neither pose contains scale, so the object's own scale in m survives.
  return drawn * glm::inverse(now) * m;
}

}  // namespace engine

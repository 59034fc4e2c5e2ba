/*
 * Moves an upright capsule through the physics world by sweeping it rather than by applying
 * forces. move() syncs the world, spends the horizontal part of the displacement in a few sliding
 * passes, then makes one vertical sweep and stores the new position, flags and velocity.
 * createShape() records the scaled half height that move() uses to find the capsule's foot.
 * sweep() uses the system and the shape unchecked, so move() tests for them first.
 */
#include "platform/physics/CharacterController.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

namespace {

// Bounds the passes of the horizontal loop; a retry after a step uses one up, and movement left
// over at the end is dropped.
constexpr int kMaxSlides = 4;
constexpr float kMinMove = 1e-5f;

// The nearest solid surface the capsule runs into, skipping the mover
// itself, triggers and surfaces it is moving away from or along (so a capsule
// resting on the ground, or started slightly inside something, can still
// leave it).
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  // The two points must differ, as the direction is normalised from their difference.
  SweepCallback(const btCollisionObject* self, const Object& owner, const btVector3& from,
                const btVector3& to)
      : ClosestConvexResultCallback(from, to),
        m_self(self),
        m_owner(owner),
        m_direction((to - from).normalized()) {
    // The sweep filters as a dynamic body would, limited to what the query mask lets through.
    m_collisionFilterGroup = PhysicsSystem::kGroupDynamic;
    m_collisionFilterMask = PhysicsSystem::kQueryMask;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == m_self || !o->hasContactResponse()) return false;
    // Colliders riding on the mover's own object (a body shell, wheels) are
    // not obstacles.
    const Collider* c = Collider::fromCollisionObject(o);
    return c != nullptr && !c->object().isDescendantOf(m_owner);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btVector3 n = normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Returning the current closest fraction leaves the search as it was, so a farther surface can
    // still be the hit.
    if (n.dot(m_direction) > -1e-3f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }

 private:
  const btCollisionObject* m_self;
  const Object& m_owner;
  btVector3 m_direction;
};

}  // namespace

struct CharacterController::Hit {
  float fraction = 1.f;
  glm::vec3 normal{0.f, 1.f, 0.f};
  glm::vec3 point{0.f};
};

CharacterController::CharacterController() = default;
CharacterController::~CharacterController() {
  if (m_system != nullptr) m_system->removeCharacter(*this);
}

void CharacterController::onEnable() {
  if (auto* system = world().system<PhysicsSystem>()) system->addCharacter(*this);
}

void CharacterController::onDisable() {
  if (m_system != nullptr) m_system->removeCharacter(*this);
}

// The height covers both caps and cannot fall below them: radius 0.5 and height 1.8 at scale 1
// give a cylinder of 0.8 and a half height of 0.9.
std::unique_ptr<btCollisionShape> CharacterController::createShape(const glm::vec3& scale) {
  m_radius = std::max(radius * std::max(scale.x, scale.z), 1e-3f);
  const float whole = std::max(height * scale.y, 2.f * m_radius);
  m_halfHeight = whole * 0.5f;
  return std::make_unique<btCapsuleShape>(m_radius, whole - 2.f * m_radius);
}

glm::vec3 CharacterController::capsuleCenter() const { return object().transformPoint(center); }

// Both ends use the identity rotation, so the capsule stays upright however the object is turned.
// hit is written only when the result is true.
bool CharacterController::sweep(const glm::vec3& from, const glm::vec3& to, Hit& hit) const {
  const btVector3 a = toBt(from), b = toBt(to);
  SweepCallback cb(m_own.get(), object(), a, b);
  const btTransform start(btQuaternion::getIdentity(), a), end(btQuaternion::getIdentity(), b);
  m_system->dynamicsWorld().convexSweepTest(static_cast<const btConvexShape*>(m_shape.get()), start, end, cb);
  if (!cb.hasHit()) return false;
  hit.fraction = cb.m_closestHitFraction;
  hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
  hit.point = toGlm(cb.m_hitPointWorld);
  return true;
}

int CharacterController::move(const glm::vec3& displacement) {
  Object& o = object();
  // A NaN or infinity would spread into the object's position, so the call changes nothing and
  // returns the flags of the last move.
  if (!isFinite(displacement)) {
    log::error("CharacterController.move on '" + o.path() + "': the displacement is not finite");
    return m_flags;
  }
  const float dt = world().time().deltaTime;
  // Without a place in the physics world the object simply takes the whole displacement, with no
  // collision and no flags.
  if (m_system == nullptr || !m_inWorld || !m_shape) {
    o.setPosition(o.position() + displacement);
    m_flags = kNone;
    m_velocity = dt > 0.f ? displacement / dt : glm::vec3(0.f);
    return m_flags;
  }
  m_system->syncForQuery();

  const glm::vec3 start = capsuleCenter();
  glm::vec3 pos = start;
  const float skin = skinWidth;
  // The least upward part of a normal that counts as ground: a limit of 45 degrees gives about
  // 0.707. The small allowance lets a slope exactly at the limit pass despite rounding.
  const float walkable = std::cos(glm::radians(static_cast<float>(slopeLimit))) - 1e-4f;
  int flags = kNone;

  // Across: slide along what blocks, climbing walkable slopes; a low edge
  // (a kerb) lifts the capsule by up to stepOffset once.
  const glm::vec3 intended(displacement.x, 0.f, displacement.z);
  glm::vec3 remaining = intended;
  float lifted = 0.f;
  bool triedStep = false;
  for (int i = 0; i < kMaxSlides; ++i) {
    const float length = glm::length(remaining);
    if (length < kMinMove) break;
    const glm::vec3 dir = remaining / length;
    Hit hit;
    // The sweep looks one skin farther than the move, so a wall just past the end is noticed and
    // the gap to it kept.
    if (!sweep(pos, pos + dir * (length + skin), hit)) {
      pos += remaining;
      break;
    }
    // With length 1, skin 0.1 and a hit at fraction 0.5, the surface is 0.55 away and the capsule
    // travels 0.45. The clamp to 0 prevents a backward move when it already stands within the
    // skin.
    const float travel = std::clamp(hit.fraction * (length + skin) - skin, 0.f, length);
    pos += dir * travel;
    glm::vec3 n = hit.normal;
    remaining = dir * (length - travel);
    if (n.y >= walkable) {
      flags |= kBelow;
    } else {
      flags |= n.y < -0.7f ? kAbove : kSides;
      const float bottom = pos.y - m_halfHeight;
      // A step is tried once per move, and only when the contact lies low enough on the capsule to
      // be stepped over.
      if (!triedStep && stepOffset > 0.f && n.y > -0.1f && hit.point.y < bottom + stepOffset + skin) {
        triedStep = true;
        float up = stepOffset;
        Hit above;
        // Headroom check: a ceiling lowers the lift to what fits beneath it, less the skin.
        if (sweep(pos, pos + glm::vec3(0.f, up + skin, 0.f), above))
          up = std::max(above.fraction * (up + skin) - skin, 0.f);
        if (up > kMinMove) {
          pos.y += up;
          lifted += up;
          continue;  // try the rest of the move again from up there
        }
      }
      // A wall: slide along it without climbing.
      n.y = 0.f;
      const float nl = glm::length(n);
      // The normal was nearly vertical, so it gives no sideways direction to slide along.
      if (nl < 1e-4f) break;
      n /= nl;
    }
    // Removes the part that runs into the surface. On a walkable slope with normal (-0.6, 0.8, 0),
    // a remaining (1, 0, 0) becomes (0.64, 0.48, 0), which climbs; a wall's flattened normal adds
    // no height.
    remaining -= n * glm::dot(remaining, n);
    if (glm::dot(remaining, intended) <= 0.f) break;  // never back against the asked direction
  }

  // Up or down: what was asked, less what a step lifted. Downwards (and
  // standing still) it also finds ground within the skin.
  const float vertical = displacement.y - lifted;
  const float length = std::abs(vertical);
  const glm::vec3 dir(0.f, vertical > 0.f ? 1.f : -1.f, 0.f);
  Hit hit;
  if (sweep(pos, pos + dir * (length + skin), hit)) {
    const float distance = hit.fraction * (length + skin);
    // Closer than the skin (after climbing an edge): back off to it.
    pos += dir * std::clamp(distance - skin, -skin, length);
    flags |= vertical > 0.f ? kAbove : kBelow;
  } else {
    pos += dir * length;
  }

  const glm::vec3 moved = pos - start;
  // Applied as a difference, because the sweeps tracked the capsule's centre and not the object's
  // origin.
  o.setPosition(o.position() + moved);
  m_system->characterMoved(*this);
  m_flags = flags;
  // Taken from the distance really covered, so a blocked move reports a lower speed than was
  // asked; a zero time step reports none.
  m_velocity = dt > 0.f ? moved / dt : glm::vec3(0.f);
  return flags;
}

void CharacterController::describe(TypeBuilder<CharacterController>& t) {
  // The one base collider field listed here; the box and capsule colliders call
  // describeColliderFields instead.
  t.field("center", &Collider::center);
  t.field("radius", &CharacterController::radius);
  t.field("height", &CharacterController::height);
  t.field("slopeLimit", &CharacterController::slopeLimit);
  t.field("stepOffset", &CharacterController::stepOffset);
  t.field("skinWidth", &CharacterController::skinWidth);
}

}  // namespace engine

void engine::registerCharacterController(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::CharacterController>(registry, "CharacterController",
                                                         engine::CharacterController::describe);
}

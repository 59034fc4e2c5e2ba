/*
 * Finds the nearest surface under a wheel in two stages. castRay creates one Hit and passes it to
 * a WheelRay; the broadphase calls process for candidate objects, and those that pass the filter
 * go to NarrowRay for the shape test. The nearest result so far stays in that shared Hit, so the
 * order in which objects arrive doesn't decide the winner. Boxes use segmentBox, compounds are
 * split into children, and other shapes go to Bullet's ray test.
 */
#include "platform/vehicle/VehicleRaycaster.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace vehicle {

namespace {

// A candidate replaces this only with a strictly smaller fraction, so a surface met exactly at the
// ray's end (1) is no hit.
struct Hit {
  btScalar fraction = 1;
  btVector3 normal{0, 1, 0};
  const btCollisionObject* object = nullptr;
};

// The segment from..to against a box in its own frame: the entry fraction
// and face. A segment that starts inside counts as a hit at its start.
bool segmentBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction,
                btVector3& normal) {
  const btVector3 d = to - from;
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = 1;
  btScalar side = 1;
  for (int i = 0; i < 3; ++i) {
    // The segment runs parallel to this pair of faces, so dividing by d would be meaningless: it
    // is either outside them all along or not limited by them.
    if (btFabs(d[i]) < btScalar(1e-9)) {
      if (from[i] < -half[i] || from[i] > half[i]) return false;
      continue;
    }
    // From y = 2 to y = -2 with half height 1, d is -4, t1 is 0.75 and t2 is 0.25: in at 0.25, out
    // at 0.75, through the top face (side +1).
    btScalar t1 = (-half[i] - from[i]) / d[i];
    btScalar t2 = (half[i] - from[i]) / d[i];
    btScalar near = std::min(t1, t2), far = std::max(t1, t2);
    if (near > enter) {
      enter = near;
      axis = i;
      side = d[i] > 0 ? btScalar(-1) : btScalar(1);
    }
    leave = std::min(leave, far);
  }
  // The slabs don't overlap, the box lies past the end, or it lies behind the start.
  if (enter > leave || enter > 1 || leave < 0) return false;
  fraction = std::max<btScalar>(enter, 0);
  normal = btVector3(0, 0, 0);
  normal[axis] = side;
  return true;
}

class NarrowRay {
 public:
  NarrowRay(const btVector3& from, const btVector3& to, Hit& hit) : m_from(from), m_to(to), m_hit(hit) {}

  void test(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& where) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const auto* box = static_cast<const btBoxShape*>(shape);
      // Both ends get the same transform, so the fraction found in the box's frame also holds in
      // world space.
      const btTransform inverse = where.inverse();
      btScalar fraction;
      btVector3 normal;
      if (segmentBox(inverse * m_from, inverse * m_to, box->getHalfExtentsWithMargin(), fraction, normal) &&
          fraction < m_hit.fraction) {
        m_hit.fraction = fraction;
        m_hit.normal = where.getBasis() * normal;
        m_hit.object = object;
      }
      return;
    }
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      // Children are tested under the owning object, so the hit names the whole body; nested
      // compounds recurse.
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        test(object, compound->getChildShape(i), where * compound->getChildTransform(i));
      return;
    }
    btCollisionWorld::ClosestRayResultCallback callback(m_from, m_to);
    callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    // Starting from the nearest hit so far lets Bullet discard anything farther away.
    callback.m_closestHitFraction = m_hit.fraction;
    btTransform fromT(btQuaternion::getIdentity(), m_from), toT(btQuaternion::getIdentity(), m_to);
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(object), shape, where,
                                    callback);
    if (callback.hasHit() && callback.m_closestHitFraction < m_hit.fraction) {
      m_hit.fraction = callback.m_closestHitFraction;
      m_hit.normal = callback.m_hitNormalWorld;
      m_hit.object = object;
    }
  }

 private:
  btVector3 m_from, m_to;
  Hit& m_hit;
};

// Every object whose bounds the ray crosses, filtered, then tested exactly.
class WheelRay : public btBroadphaseRayCallback {
 public:
  WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject& chassis, int mask, Hit& hit)
      : m_narrow(from, to, hit), m_chassis(chassis), m_mask(mask) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      // The tree's bounds test multiplies by these inverses; a zero component gets a huge value
      // instead of a division by zero.
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1u : 0u;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == &m_chassis || !object->hasContactResponse()) return true;
    if ((proxy->m_collisionFilterGroup & m_mask) == 0) return true;
    m_narrow.test(object, object->getCollisionShape(), object->getWorldTransform());
    return true;
  }

 private:
  NarrowRay m_narrow;
  const btCollisionObject& m_chassis;
  int m_mask;
};

}  // namespace

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                btVehicleRaycasterResult& result) {
  // Too short to give a direction: WheelRay normalizes this difference.
  if ((to - from).length2() < btScalar(1e-12)) return nullptr;
  Hit hit;
  WheelRay ray(from, to, m_chassis, m_mask, hit);
  m_world.getBroadphase()->rayTest(from, to, ray);
  if (hit.object == nullptr) return nullptr;
  result.m_hitPointInWorld = from.lerp(to, hit.fraction);
  result.m_hitNormalInWorld = hit.normal.normalized();
  result.m_distFraction = hit.fraction;
  // Bullet's vehicle takes a null return as a wheel in the air, so a hit must return some body.
  auto* body = const_cast<btRigidBody*>(btRigidBody::upcast(hit.object));
  if (body == nullptr) body = &btTypedConstraint::getFixedBody();
  return body;
}

}  // namespace vehicle

#pragma once
// The wheel rays of a raycast vehicle. Unlike Bullet's default it never sees
// the vehicle's own chassis, trigger volumes (parking markers, zones) or
// capsule movers; it reports ground that is not a rigid body (a plain static
// collider) as the fixed world body, so the tyres grip everywhere; and it
// meets boxes exactly: Bullet's general convex ray test loses the surface of
// a large box (a ground slab hundreds of metres wide) by centimetres, or
// misses it, and the wheels would sink through.

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

class btCollisionWorld;
class btCollisionObject;

namespace vehicle {

class VehicleRaycaster : public btVehicleRaycaster {
 public:
  VehicleRaycaster(btCollisionWorld& world, const btCollisionObject& chassis, int mask)
      : m_world(world), m_chassis(chassis), m_mask(mask) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld& m_world;
  const btCollisionObject& m_chassis;
  int m_mask;
};

}  // namespace vehicle

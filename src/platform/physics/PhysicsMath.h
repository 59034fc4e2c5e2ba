#pragma once
// Conversions between the engine's GLM values and Bullet's, and the small
// checks every physics file needs. Internal to the physics layer.

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Object.h"

namespace engine {

// User index 3 of every Bullet object the physics layer made, so a user
// pointer is only read as a Collider when it is one.
inline constexpr int kOurObjectTag = 0x42555331;

inline btVector3 toBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform toBt(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }
inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

inline bool isFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool isFinite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline bool isOurs(const btCollisionObject* o) { return o != nullptr && o->getUserIndex3() == kOurObjectTag; }

// The object's world scale per axis (lengths of its matrix axes), never
// below a millimetre so no shape collapses to nothing.
inline glm::vec3 worldScale(const Object& o) {
  const glm::mat4 m = o.localToWorld();
  glm::vec3 s(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
  if (!isFinite(s)) return glm::vec3(1.f);
  return glm::max(s, glm::vec3(1e-3f));
}

}  // namespace engine

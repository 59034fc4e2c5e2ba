#pragma once
// The six planes of a view-projection matrix (GL clip space), for culling
// bounding spheres and the shadows they throw.

#include <glm/glm.hpp>

namespace engine {

class Frustum {
 public:
  explicit Frustum(const glm::mat4& viewProj) {
    const glm::mat4 m = glm::transpose(viewProj);  // rows of viewProj as columns
    m_planes[0] = m[3] + m[0];
    m_planes[1] = m[3] - m[0];
    m_planes[2] = m[3] + m[1];
    m_planes[3] = m[3] - m[1];
    m_planes[4] = m[3] + m[2];
    m_planes[5] = m[3] - m[2];
    for (auto& p : m_planes) p /= glm::length(glm::vec3(p));
  }

  bool intersects(const glm::vec3& centre, float radius) const {
    for (const auto& p : m_planes)
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
  }

  // Whether a sphere, or the shadow it throws along `direction` (the way
  // the light travels), can reach inside: false only when some plane has the
  // sphere wholly outside and the light carries it no nearer.
  bool shadowCanReach(const glm::vec3& centre, float radius, const glm::vec3& direction) const {
    for (const auto& p : m_planes)
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius && glm::dot(glm::vec3(p), direction) <= 0.f)
        return false;
    return true;
  }

 private:
  glm::vec4 m_planes[6];
};

}  // namespace engine

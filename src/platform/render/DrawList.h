#pragma once
// What one camera draws this frame: every renderer of the world its frustum
// sees, one item per material, in draw order. Opaque queues first, grouped
// by shader and then near to far by each object's far side (large surfaces
// such as the ground come late and shade only what is still visible), then
// transparent queues far to near. Reuses its storage from frame to frame.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/Shader.h"

namespace engine {

class Material;
class Mesh;
class Renderer;
class World;

struct DrawItem {
  Renderer* renderer;
  Mesh* mesh;
  Material* material;
  ShaderProgram* program;  // the material's, or the magenta fallback's
  const glm::mat4* world;
  int queue;
  float distance;
};

class DrawList {
 public:
  void build(World& world, const glm::mat4& viewProj, const glm::vec3& eye, ShaderVariant variant,
             std::uint64_t frame);
  const std::vector<DrawItem>& items() const { return m_items; }

  // A renderer's world-space bounding sphere.
  static void worldBounds(const Mesh& mesh, const glm::mat4& world, glm::vec3& centre, float& radius);

 private:
  std::vector<DrawItem> m_items;
};

}  // namespace engine

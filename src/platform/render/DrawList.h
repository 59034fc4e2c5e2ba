#pragma once
// What one camera draws this frame: every renderer of the world its frustum
// sees that is not merged, and every merged mesh it sees (see
// StaticBatcher.h), one item per material, in draw order. Opaque queues first, grouped
// by shader and then near to far by each object's far side (large surfaces
// such as the ground come late and shade only what is still visible), then
// transparent queues far to near. Reuses its storage from frame to frame.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/Shader.h"
#include "platform/render/StaticBatcher.h"

namespace engine {

class Material;
class Mesh;
class Renderer;
class World;

struct DrawItem {
  Renderer* renderer;  // null for a merged mesh
  Mesh* mesh;
  Material* material;
  ShaderProgram* program;  // the material's, or the magenta fallback's
  const glm::mat4* world;
  int queue;
  float distance;
  bool receiveShadows;
};

class DrawList {
 public:
  // `merged` and `moving`: the batcher's merged meshes and this frame's
  // groups of moving props (both or neither). Without `cull` the frustum
  // keeps everything (the reference culling is checked against).
  void build(World& world, const glm::mat4& viewProj, const glm::vec3& eye, ShaderVariant variant,
             std::uint64_t frame, const std::vector<StaticBatcher::Batch>* merged = nullptr, bool cull = true,
             const std::vector<StaticBatcher::Batch>* moving = nullptr);
  const std::vector<DrawItem>& items() const { return m_items; }

  // A renderer's world-space bounding sphere.
  static void worldBounds(const Mesh& mesh, const glm::mat4& world, glm::vec3& centre, float& radius);
  // The world matrix of merged meshes (their vertices are in world space).
  static const glm::mat4& identity();

 private:
  std::vector<DrawItem> m_items;
};

}  // namespace engine

/*
 * Builds one camera's sorted draws from the merged batches and the enabled renderers, skipping
 * what the frustum misses. The items hold raw pointers to meshes, materials and matrices reached
 * through those batches and renderers, so a list is good only while these stay in place.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Object.h"
#include "platform/render/ComponentList.h"
#include "platform/render/Frustum.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderProgram.h"

namespace engine {

namespace {
// A material without a shader, or whose shader has no program for the variant, gets the fallback's
// default program, so the object is drawn in magenta instead of being left out.
ShaderProgram* programFor(Material& material, ShaderVariant variant) {
  ShaderProgram* p = material.shader() ? material.shader()->program(variant) : nullptr;
  if (p == nullptr) p = Shader::fallback()->program(ShaderVariant::Default);
  return p;
}
}  // namespace

void DrawList::worldBounds(const Mesh& mesh, const glm::mat4& m, glm::vec3& centre, float& radius) {
  centre = glm::vec3(m * glm::vec4(mesh.boundsCenter(), 1.f));
  // The longest axis sets the radius, compared squared so that one square root is enough: scales
  // 1, 2 and 3 give 9, hence 3 times the mesh's radius.
  const float scale2 =
      std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))});
  radius = mesh.boundsRadius() * std::sqrt(scale2);
}

const glm::mat4& DrawList::identity() {
  static const glm::mat4 m(1.f);
  return m;
}

void DrawList::build(World& world, const glm::mat4& viewProj, const glm::vec3& eye, ShaderVariant variant,
                     std::uint64_t frame, const std::vector<StaticBatcher::Batch>* merged, bool cull,
                     const std::vector<StaticBatcher::Batch>* moving) {
  m_items.clear();
  const Frustum frustum(viewProj);
  for (const auto* list : {merged, moving}) {
    if (merged == nullptr || list == nullptr) continue;
    for (const StaticBatcher::Batch& b : *list) {
      if (b.renderers == 0 || (cull && !frustum.intersects(b.centre, b.radius))) continue;
      Material* material = b.material.get();
      const glm::mat4* m = b.anchor ? &b.world : &identity();
      m_items.push_back({nullptr, b.mesh.get(), material, programFor(*material, variant), m,
                         material->renderQueue(), glm::length(b.centre - eye) + b.radius, b.receiveShadows});
    }
  }
  for (Renderer* r : ComponentList<Renderer>::items()) {
    // The component list spans all worlds, hence the first test. Merged renderers and those
    // grouped this frame are left to the batches, or they would be drawn twice.
    if (&r->world() != &world || r->merged() || r->grouped(frame)) continue;
    Mesh* mesh = r->drawMesh();
    if (mesh == nullptr) continue;
    const auto& main = r->sharedMaterial();
    if (!main) continue;
    // The items keep this matrix's address, so worldMatrix() must return a reference to lasting
    // storage, not a value.
    const glm::mat4& m = r->worldMatrix(frame);
    glm::vec3 centre;
    float radius;
    worldBounds(*mesh, m, centre, radius);
    if (cull && !frustum.intersects(centre, radius)) continue;
    const float distance = glm::length(centre - eye) + radius;
    const bool receive = r->receiveShadows();
    m_items.push_back(
        {r, mesh, main.get(), programFor(*main, variant), &m, main->renderQueue(), distance, receive});
    for (const auto& extra : r->extraMaterials())
      if (extra)
        m_items.push_back(
            {r, mesh, extra.get(), programFor(*extra, variant), &m, extra->renderQueue(), distance, receive});
  }
  std::sort(m_items.begin(), m_items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    // Both items share a queue here. Distance includes the radius, so in an opaque queue a ground
    // 10 away with radius 50 sorts at 60, after a crate at 20 with radius 1.
    if (a.queue >= 2500) return a.distance > b.distance;
    if (a.program != b.program) return a.program < b.program;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.material < b.material;
  });
}

}  // namespace engine

/*
 * Loads triangle data from the scene file and builds a Bullet triangle mesh from it or from a
 * generated plane or box. Loading checks the indices, with the range check deferred until the
 * vertices are known; createShape() checks them again. It then copies scaled vertices and indices
 * into members, because Bullet reads them through raw pointers for as long as the shape lives.
 */
#include "platform/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

void FieldTraits<TriangleIndices>::load(TriangleIndices& out, const nlohmann::json& j, LoadContext& ctx) {
  FieldTraits<std::vector<int>>::load(out.values, j, ctx);
  if (out.values.size() % 3 != 0)
    ctx.fail(std::to_string(out.values.size()) + " indices do not make whole triangles (three per triangle)");
  for (std::size_t i = 0; i < out.values.size(); ++i)
    if (out.values[i] < 0) ctx.fail("index " + std::to_string(i) + " is negative");
  // The vertices may come later in the file's object; check once all is read.
  TriangleIndices* target = &out;
  // The lambda keeps the address of out, so the object must stay in place until the deferred
  // checks run. With 4 vertices, index 3 passes and index 4 fails.
  ctx.defer([target](LoadContext& later) {
    if (target->m_vertices == nullptr) return;
    const std::size_t count = target->m_vertices->size();
    for (std::size_t i = 0; i < target->values.size(); ++i)
      if (static_cast<std::size_t>(target->values[i]) >= count)
        later.fail("index " + std::to_string(i) + " (" + std::to_string(target->values[i]) +
                   ") is past the last vertex; the mesh has " + std::to_string(count) + " vertices");
  });
}

void FieldTraits<MeshShapeName>::load(MeshShapeName& out, const nlohmann::json& j, LoadContext& ctx) {
  std::string name;
  FieldTraits<std::string>::load(name, j, ctx);
  if (!name.empty() && name != "plane" && name != "box")
    ctx.fail("unknown mesh shape '" + name + "' (use \"plane\" or \"box\", or give vertices and indices)");
  out.value = name;
}

// Points at this collider's own list. FieldTraits copy() transfers the values alone, so a clone
// keeps the pointer to its own vertices.
MeshCollider::MeshCollider() { indices.m_vertices = &vertices; }

MeshCollider::~MeshCollider() = default;

namespace {

// Makes 11 x 11 = 121 vertices from -5 to 5, stored row by row along x.
void planeMesh(std::vector<glm::vec3>& v, std::vector<int>& t) {
  constexpr int kCells = 10;
  for (int z = 0; z <= kCells; ++z)
    for (int x = 0; x <= kCells; ++x) v.emplace_back(x - 5.f, 0.f, z - 5.f);
  for (int z = 0; z < kCells; ++z)
    for (int x = 0; x < kCells; ++x) {
      // A step in z is 11 vertices: cell x = 2, z = 1 has a = 13, b = 14, c = 24, d = 25. The
      // order a, c, b makes the normal point to +Y.
      const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
      t.insert(t.end(), {a, c, b, b, c, d});
    }
}

// Bits 0, 1 and 2 of the corner number choose the positive side in x, y and z: corner 5 is (0.5,
// -0.5, 0.5). The 36 indices give two triangles for each of the six faces.
void boxMesh(std::vector<glm::vec3>& v, std::vector<int>& t) {
  for (int i = 0; i < 8; ++i)
    v.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
  t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
}

}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::createShape(const glm::vec3& scale) {
  std::vector<glm::vec3> builtVertices;
  std::vector<int> builtTriangles;
  const std::vector<glm::vec3>* source = &vertices;
  const std::vector<int>* triangles = &indices.values;
  if (shape.value == "plane" || shape.value == "box") {
    (shape.value == "plane" ? planeMesh : boxMesh)(builtVertices, builtTriangles);
    source = &builtVertices;
    triangles = &builtTriangles;
  }
  // Code may have changed the lists since loading; check again.
  bool valid = !triangles->empty() && triangles->size() % 3 == 0;
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  for (int i : *triangles) valid = valid && i >= 0 && static_cast<std::size_t>(i) < source->size();
  if (!valid) {
    log::warning("MeshCollider on '" + object().path() + "': no valid triangles; it collides with nothing");
    return nullptr;
  }
  // The old mesh interface points into the two vectors refilled below, so it goes first.
  m_meshData.reset();
  m_scaledVertices.clear();
  m_scaledVertices.reserve(source->size() * 3);
  for (const glm::vec3& p : *source) {
    const glm::vec3 s = p * scale;  // the collider's pose carries the centre
    m_scaledVertices.insert(m_scaledVertices.end(), {s.x, s.y, s.z});
  }
  // A copy, so later edits to the public lists do not reach what Bullet reads.
  m_triangles = *triangles;
  m_meshData = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(m_triangles.size() / 3), m_triangles.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(source->size()), m_scaledVertices.data(), static_cast<int>(3 * sizeof(float)));
  // The flags ask for a quantized tree and for building it right here, from the vertices as they
  // are now.
  return std::make_unique<btBvhTriangleMeshShape>(m_meshData.get(), true, true);
}

void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
  describeColliderFields(t);
  t.field("vertices", &MeshCollider::vertices);
  t.field("indices", &MeshCollider::indices);
  t.field("shape", &MeshCollider::shape);
}

}  // namespace engine

void engine::registerMeshCollider(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::MeshCollider>(registry, "MeshCollider", engine::MeshCollider::describe);
}

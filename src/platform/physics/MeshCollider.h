#pragma once
// A static triangle mesh: "vertices" (object space) and "indices" (three per
// triangle), or a built-in "shape": "plane" (10 x 10 m in XZ, 200
// triangles, facing +Y) or "box" (a 1 m cube); a shape takes the place of
// the vertices and indices. Scaled by the object's world scale. Meant for
// level geometry: on a moving body it collides with convex shapes only.

#include <string>
#include <vector>

#include "platform/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace engine {

// Triangle indices, checked when the file loads: whole triangles, none
// negative, none past the vertices of the same collider.
class TriangleIndices {
 public:
  std::vector<int> values;

 private:
  friend class MeshCollider;
  friend struct FieldTraits<TriangleIndices>;
  const std::vector<glm::vec3>* m_vertices = nullptr;  // the owning collider's
};

template <>
struct FieldTraits<TriangleIndices> {
  static const char* name() { return "list of int"; }
  static void load(TriangleIndices& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(TriangleIndices& d, const TriangleIndices& s, const CloneMap&) { d.values = s.values; }
};

// "" (use the vertices), "plane" or "box".
struct MeshShapeName {
  std::string value;
};

template <>
struct FieldTraits<MeshShapeName> {
  static const char* name() { return "mesh shape"; }
  static void load(MeshShapeName& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(MeshShapeName& d, const MeshShapeName& s, const CloneMap&) { d = s; }
};

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  std::vector<glm::vec3> vertices;
  TriangleIndices indices;
  MeshShapeName shape;

  static void describe(TypeBuilder<MeshCollider>& t);

 protected:
  std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) override;
  bool isConcave() const override { return true; }

 private:
  // What the Bullet shape reads; kept until the shape is rebuilt.
  std::vector<float> m_scaledVertices;
  std::vector<int> m_triangles;
  std::unique_ptr<btTriangleIndexVertexArray> m_meshData;
};

}  // namespace engine

#pragma once
// Triangle meshes. The built-in primitives are found by name, so scene data
// says "mesh": "cylinder"; composite models are object trees of mesh
// renderers. A mesh keeps its vertex data on the CPU (physics and tests read
// it) and makes its GL buffers on first draw.
//
// Winding: triangles are counter-clockwise seen from the side their normals
// face, on screen, in the left-handed world (+X right, +Y up, +Z forward).

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct MeshVertex {
  glm::vec3 position{0.f};
  glm::vec3 normal{0.f, 1.f, 0.f};
  glm::vec2 uv{0.f};
};

class Mesh {
 public:
  static constexpr const char* kAssetKind = "mesh";
  // One shared mesh per primitive name (see MeshPrimitives.h for the list
  // and sizes); null for any other name.
  static std::shared_ptr<Mesh> findByName(const std::string& name);

  // Throws std::invalid_argument when an index is out of range or the index
  // count is not a multiple of three.
  Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const std::string& name() const { return m_name; }
  const std::vector<MeshVertex>& vertices() const { return m_vertices; }
  const std::vector<std::uint32_t>& indices() const { return m_indices; }
  std::size_t triangleCount() const { return m_indices.size() / 3; }

  // Local-space bounds.
  const glm::vec3& boundsMin() const { return m_min; }
  const glm::vec3& boundsMax() const { return m_max; }
  glm::vec3 boundsCenter() const { return (m_min + m_max) * 0.5f; }
  float boundsRadius() const { return glm::length(m_max - m_min) * 0.5f; }

  // New triangles over the same vertices (a merged mesh losing a member);
  // the bounds stay. Throws like the constructor.
  void replaceIndices(std::vector<std::uint32_t> indices);
  // New vertices and triangles, bounds included, uploaded at the next draw;
  // reuses this mesh's storage (a group of moving props rebuilt each frame).
  // Indices are not checked: the caller makes them.
  void replaceGeometry(const std::vector<MeshVertex>& vertices, const std::vector<std::uint32_t>& indices);

  // Draw all triangles with the current program. GL context required.
  void draw();

 private:
  void upload();

  std::string m_name;
  std::vector<MeshVertex> m_vertices;
  std::vector<std::uint32_t> m_indices;
  glm::vec3 m_min{0.f};
  glm::vec3 m_max{0.f};
  unsigned m_vao = 0;
  unsigned m_vbo = 0;
  unsigned m_ibo = 0;
  std::uint32_t m_generation = 0;
  bool m_indicesStale = false;
  bool m_verticesStale = false;
};

}  // namespace engine

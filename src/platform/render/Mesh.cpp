/*
 * Keeps a mesh's vertices and triangle indices on the CPU and mirrors them in GL buffers. The
 * replace methods change only the CPU arrays and raise stale flags; draw brings GL up to date,
 * with a full upload if the current context does not own this mesh's objects, or else by refilling
 * what is stale. m_generation records which context made the GL names, and both draw and the
 * destructor check it before using them.
 */
#include "platform/render/Mesh.h"

#include <cstddef>
#include <map>
#include <stdexcept>

#include "platform/render/Gl.h"
#include "platform/render/GpuContext.h"
#include "platform/render/MeshPrimitives.h"

namespace engine {

// The static cache holds a reference, so a built primitive lives until the program exits, and
// replacing its geometry changes it for every holder. Names that build nothing are not cached and
// are tried again on each call.
std::shared_ptr<Mesh> Mesh::findByName(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  auto mesh = MeshPrimitives::build(name);
  if (mesh) cache.emplace(name, mesh);
  return mesh;
}

// The checks read the members because the parameters have already been moved from. With no
// vertices the bounds stay at zero.
Mesh::Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices)
    : m_name(std::move(name)), m_vertices(std::move(vertices)), m_indices(std::move(indices)) {
  if (m_indices.size() % 3 != 0)
    throw std::invalid_argument("mesh '" + m_name + "': index count is not a multiple of 3");
  for (auto i : m_indices)
    if (i >= m_vertices.size()) throw std::invalid_argument("mesh '" + m_name + "': index out of range");
  if (!m_vertices.empty()) {
    // Starts from a real vertex and not from zero, so a mesh spanning x = 2..3 gets a minimum of
    // 2.
    m_min = m_max = m_vertices.front().position;
    for (const auto& v : m_vertices) {
      m_min = glm::min(m_min, v.position);
      m_max = glm::max(m_max, v.position);
    }
  }
}

// Names from another context must not be deleted in this one, where they may belong to other
// objects. GpuContext forgets the vertex array first, since GL can hand out a deleted name again.
Mesh::~Mesh() {
  if (!GpuContext::owns(m_generation)) return;
  GpuContext::forgetVertexArray(m_vao);
  glDeleteVertexArrays(1, &m_vao);
  glDeleteBuffers(1, &m_vbo);
  glDeleteBuffers(1, &m_ibo);
}

// The vertex array is bound first because it records the index buffer binding and the attribute
// pointers made after it. Locations 0, 1 and 2 are position, normal and uv, which shaders must
// match.
void Mesh::upload() {
  m_generation = GpuContext::generation();
  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vbo);
  glGenBuffers(1, &m_ibo);
  GpuContext::bindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(MeshVertex)),
               m_vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indices.size() * sizeof(std::uint32_t)),
               m_indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
}

// Both checks come before the move, so a throw leaves the old triangles in place.
void Mesh::replaceIndices(std::vector<std::uint32_t> indices) {
  if (indices.size() % 3 != 0)
    throw std::invalid_argument("mesh '" + m_name + "': index count is not a multiple of 3");
  for (auto i : indices)
    if (i >= m_vertices.size()) throw std::invalid_argument("mesh '" + m_name + "': index out of range");
  m_indices = std::move(indices);
  m_indicesStale = true;
}

// assign reuses the vectors' capacity, so repeated rebuilds of similar size need no new
// allocation.
void Mesh::replaceGeometry(const std::vector<MeshVertex>& vertices,
                           const std::vector<std::uint32_t>& indices) {
  m_vertices.assign(vertices.begin(), vertices.end());
  m_indices.assign(indices.begin(), indices.end());
  if (!m_vertices.empty()) {
    m_min = m_max = m_vertices.front().position;
    for (const auto& v : m_vertices) {
      m_min = glm::min(m_min, v.position);
      m_max = glm::max(m_max, v.position);
    }
  }
  m_verticesStale = true;
  m_indicesStale = true;
}

void Mesh::draw() {
  if (m_indices.empty()) return;
  if (!GpuContext::owns(m_generation)) {
    upload();
  } else if (m_indicesStale) {
    // Vertices are looked at only when the indices are stale too, which holds because
    // replaceGeometry raises both flags. A method that raised m_verticesStale alone would not get
    // its data uploaded.
    if (m_verticesStale) {
      glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(MeshVertex)),
                   m_vertices.data(), GL_STREAM_DRAW);
    }
    // The index buffer binding belongs to the bound vertex array, so without this line the bind
    // below would alter whichever one was bound last.
    GpuContext::bindVertexArray(m_vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indices.size() * sizeof(std::uint32_t)),
                 m_indices.data(), GL_STATIC_DRAW);
  }
  m_indicesStale = false;
  m_verticesStale = false;
  GpuContext::bindVertexArray(m_vao);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine

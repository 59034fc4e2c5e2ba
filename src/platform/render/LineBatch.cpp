/*
 * Turns each coloured line into two vertices, uploads them all and draws them with one call. The
 * GL objects are made on the first draw of a context generation and made again when the generation
 * changes; the shader and the CPU-side vertices outlive that.
 */
#include "platform/render/LineBatch.h"

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/BuiltinShaders.h"
#include "platform/render/Gl.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderProgram.h"

namespace engine {

LineBatch::LineBatch()
    : m_shader(Shader::fromSource("lines", BuiltinShaders::kLines, "built-in line shader")) {}

LineBatch::~LineBatch() {
  // Ids from an earlier context must not be deleted here, since the current one may have given the
  // same numbers to other objects.
  if (!GpuContext::owns(m_generation)) return;
  GpuContext::forgetVertexArray(m_vao);
  glDeleteVertexArrays(1, &m_vao);
  glDeleteBuffers(1, &m_vbo);
}

void LineBatch::draw(const std::vector<ColoredLine>& lines, const glm::mat4& viewProj) {
  if (lines.empty()) return;
  ShaderProgram* program = m_shader->program(ShaderVariant::Default);
  if (program == nullptr) return;
  if (!GpuContext::owns(m_generation)) {
    m_generation = GpuContext::generation();
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    // The new buffer has no storage yet; zero makes the size check below allocate it.
    m_capacity = 0;
    GpuContext::bindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
  }
  m_vertices.clear();
  for (const auto& l : lines) {
    m_vertices.push_back({l.from, l.color});
    m_vertices.push_back({l.to, l.color});
  }
  GpuContext::bindVertexArray(m_vao);
  // The vertex array does not remember this binding, and both upload calls act on it.
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  if (m_vertices.size() > m_capacity) {
    // Takes the vector's capacity, not its size: with 6 vertices in room for 8, a later draw of 4
    // lines needs no new storage.
    m_capacity = m_vertices.capacity();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_capacity * sizeof(Vertex)), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)),
                  m_vertices.data());
  GpuContext::useProgram(program->id());
  glUniformMatrix4fv(program->uniforms().viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  // Nearer surfaces hide the lines, but the lines leave no depth to hide later draws.
  GpuContext::setDepth(true, false);
  GpuContext::setBlend(BlendMode::Alpha);
  GpuContext::setCull(CullMode::Off);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m_vertices.size()));
}

}  // namespace engine

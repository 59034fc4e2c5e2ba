#pragma once
// Draws debug lines in one call, reusing one growing vertex buffer.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/ColoredLine.h"

namespace engine {

class Shader;

class LineBatch {
 public:
  LineBatch();
  ~LineBatch();
  LineBatch(const LineBatch&) = delete;
  LineBatch& operator=(const LineBatch&) = delete;

  // GL context required; depth-tested against what is drawn.
  void draw(const std::vector<ColoredLine>& lines, const glm::mat4& viewProj);

 private:
  struct Vertex {
    glm::vec3 position;
    glm::vec4 color;
  };
  std::shared_ptr<Shader> m_shader;
  std::vector<Vertex> m_vertices;
  std::size_t m_capacity = 0;  // vertices the GL buffer holds
  unsigned m_vao = 0;
  unsigned m_vbo = 0;
  std::uint32_t m_generation = 0;
};

}  // namespace engine

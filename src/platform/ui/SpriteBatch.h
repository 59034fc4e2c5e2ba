#pragma once
// The UI's geometry for one frame, in draw order: textured triangles in
// screen pixels with premultiplied vertex colours, cut into commands where
// the texture or the clip rectangle changes. CPU only; UiRenderer draws it.
// The vectors keep their capacity between frames, so a steady UI allocates
// nothing per frame.

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/ui/UiRect.h"

namespace engine {

struct UiVertex {
  glm::vec2 position;
  glm::vec2 uv;
  std::uint32_t colour;  // premultiplied RGBA8, red in the low byte
};

struct UiDrawCommand {
  unsigned texture = 0;
  std::optional<UiRect> clip;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

class SpriteBatch {
 public:
  void clear();
  void setTexture(unsigned texture);
  void setClip(const std::optional<UiRect>& clip);

  // Straight-alpha colour in, premultiplied out.
  static std::uint32_t pack(const glm::vec4& colour);
  std::uint32_t vertex(glm::vec2 position, glm::vec2 uv, std::uint32_t colour);
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // uv0 at the top left corner, uv1 at the bottom right.
  void quad(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& colour);
  // Turns the vertices from firstVertex on about `centre`, counter-clockwise
  // on screen for a positive angle.
  void rotate(std::size_t firstVertex, glm::vec2 centre, float radians);

  // Puts `part` (a batch of its own, numbered from 0) in place of this
  // batch's vertices from firstVertex and indices from firstIndex, when it
  // has as many of each and draws with the same textures and clips there:
  // a widget drawn again with its look changed and its shape not. False,
  // with this batch untouched, when it does not fit.
  bool replace(std::size_t firstVertex, std::size_t firstIndex, const SpriteBatch& part,
               std::size_t vertexCount, std::size_t indexCount);

  const std::vector<UiVertex>& vertices() const { return m_vertices; }
  const std::vector<std::uint32_t>& indices() const { return m_indices; }
  const std::vector<UiDrawCommand>& commands() const { return m_commands; }

 private:
  UiDrawCommand& current();

  std::vector<UiVertex> m_vertices;
  std::vector<std::uint32_t> m_indices;
  std::vector<UiDrawCommand> m_commands;
  unsigned m_texture = 0;
  std::optional<UiRect> m_clip;
};

}  // namespace engine

#pragma once
// A named region of the UI sprite atlas. Scene files name sprites
// ("sprite": "button_green"); the atlas is drawn by code at first use (the
// painters registered with SpriteAtlas), so there is no image file to lose. A sprite with a border is
// nine-sliced: its corners keep their size and its edges and middle stretch.

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

class Sprite {
 public:
  static constexpr const char* kAssetKind = "sprite";
  // Null when the atlas has no sprite of that name.
  static std::shared_ptr<Sprite> findByName(const std::string& name);

  Sprite(std::string name, glm::ivec4 pixels, glm::vec4 border, glm::ivec2 atlasSize)
      : m_name(std::move(name)), m_pixels(pixels), m_border(border), m_atlasSize(atlasSize) {}

  const std::string& name() const { return m_name; }
  // x, y, width, height in atlas pixels (y down).
  const glm::ivec4& pixels() const { return m_pixels; }
  glm::vec2 size() const { return {float(m_pixels.z), float(m_pixels.w)}; }
  // left, top, right, bottom, in sprite pixels; all zero for a plain sprite.
  const glm::vec4& border() const { return m_border; }
  bool sliced() const { return m_border != glm::vec4(0.f); }
  // Atlas texture coordinates of a point given in sprite pixels.
  glm::vec2 uvAt(glm::vec2 spritePixel) const {
    return {(float(m_pixels.x) + spritePixel.x) / float(m_atlasSize.x),
            (float(m_pixels.y) + spritePixel.y) / float(m_atlasSize.y)};
  }

 private:
  std::string m_name;
  glm::ivec4 m_pixels;
  glm::vec4 m_border;
  glm::ivec2 m_atlasSize;
};

}  // namespace engine

#pragma once
// Somewhere a camera or a full-screen pass draws: the screen (a rectangle of
// the default framebuffer) or a render texture. Image effects get the
// camera's image as a source target and the place it should end up as the
// destination (Component::onRenderImage).

#include <glm/glm.hpp>

namespace engine {

class Texture;

class RenderTarget {
 public:
  RenderTarget() = default;
  virtual ~RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Size in pixels.
  int width() const { return m_rect.z; }
  int height() const { return m_rect.w; }

  // --- GL, context required ---
  // The image as a texture for drawing it elsewhere; null for the screen.
  virtual Texture* texture() { return nullptr; }
  // Make this the draw framebuffer, with the viewport on its rectangle.
  virtual void bind();
  // The GL framebuffer (0 for the screen) and the rectangle within it.
  virtual unsigned framebuffer() { return 0; }
  const glm::ivec4& rect() const { return m_rect; }

 protected:
  glm::ivec4 m_rect{0};  // x, y, width, height in framebuffer pixels

 private:
  friend class RenderSystem;
  void setScreenRect(const glm::ivec4& rect) { m_rect = rect; }
};

}  // namespace engine

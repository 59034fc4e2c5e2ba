/*
 * Points GL drawing at a target's framebuffer and fits the viewport to its rectangle.
 */
#include "platform/render/RenderTarget.h"

#include "platform/render/Gl.h"

namespace engine {

void RenderTarget::bind() {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  glViewport(m_rect.x, m_rect.y, m_rect.z, m_rect.w);
}

}  // namespace engine

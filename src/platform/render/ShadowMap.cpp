/*
 * Computes the matrices that view the world from a directional light and owns the depth texture
 * and framebuffer its shadow pass draws into. fit and fitView are plain arithmetic and both finish
 * in setProjection, so they need no GL context. The GL objects are made on demand by ensure, which
 * begin and bindTexture call first, and made again once the context that owned them is gone. The
 * shadow casters are drawn between begin and end.
 */
#include "platform/render/ShadowMap.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Log.h"
#include "platform/render/Gl.h"
#include "platform/render/GpuContext.h"

namespace engine {

// The floor of 64 also keeps the divisions by m_size below from dividing by zero.
ShadowMap::ShadowMap(int size) : m_size(size < 64 ? 64 : size) {}

ShadowMap::~ShadowMap() {
  // GL names mean something only in the context that made them; in a later context the same
  // numbers could belong to other objects, so nothing is deleted then.
  if (!GpuContext::owns(m_generation)) return;
  GpuContext::forgetTexture(m_texture);
  glDeleteFramebuffers(1, &m_fbo);
  glDeleteTextures(1, &m_texture);
}

namespace {
glm::mat4 lightView(const glm::vec3& lightDirection) {
  glm::vec3 dir = glm::normalize(lightDirection);
  // An up vector parallel to the view direction would give lookAt a zero cross product and NaNs.
  // Within about 8 degrees of vertical (cosine 0.99), Z takes over from Y.
  glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
  // With the eye fixed at the origin the view is a pure rotation, so the texel grid that the fits
  // snap to stays put while the camera moves.
  return glm::lookAtLH(glm::vec3(0.f), dir, up);
}
}  // namespace

void ShadowMap::setProjection(const glm::mat4& view, const glm::mat4& proj) {
  m_viewProj = proj * view;
  // Written column by column: halves x, y and z and adds 0.5, so clip -1 becomes 0 and clip 1
  // becomes 1.
  const glm::mat4 bias(0.5f, 0.f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.5f, 0.5f, 0.5f, 1.f);
  m_shadowMatrix = bias * m_viewProj;
}

void ShadowMap::fit(const glm::vec3& lightDirection, const glm::vec3& focus, float radius, float depth) {
  const glm::mat4 view = lightView(lightDirection);
  glm::vec3 c = glm::vec3(view * glm::vec4(focus, 1.f));
  // A radius of 50 on a 2048 map gives 100 / 2048, about 0.049 a texel.
  m_texel = 2.f * radius / float(m_size);
  c.x = std::floor(c.x / m_texel) * m_texel;
  c.y = std::floor(c.y / m_texel) * m_texel;
  setProjection(view, glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                      c.z - depth * 0.5f, c.z + depth * 0.5f));
}

void ShadowMap::fitView(const glm::vec3& lightDirection, const std::array<glm::vec3, 8>& corners,
                        float casterReach) {
  const glm::mat4 view = lightView(lightDirection);
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const glm::vec3& corner : corners) {
    const glm::vec3 p = glm::vec3(view * glm::vec4(corner, 1.f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // A square whose side grows and shrinks in whole steps keeps the same
  // texels while the camera turns a little; its centre moves texel by texel.
  constexpr float kStep = 4.f;
  // Extents of 37.2 by 30 give ceil(9.3) * 4 = 40. The minimum of one step keeps m_texel above
  // zero even for coinciding corners.
  const float side = std::max(kStep, std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) / kStep) * kStep);
  m_texel = side / float(m_size);
  const float cx = std::floor((lo.x + hi.x) * 0.5f / m_texel) * m_texel;
  const float cy = std::floor((lo.y + hi.y) * 0.5f / m_texel) * m_texel;
  const float half = side * 0.5f + m_texel;  // the snapped square still holds every corner
  // Light-space z grows away from the light, so the casters' reach is taken off the near side.
  setProjection(view,
                glm::orthoLH_NO(cx - half, cx + half, cy - half, cy + half, lo.z - casterReach, hi.z + 1.f));
}

void ShadowMap::ensure() {
  if (GpuContext::owns(m_generation)) return;
  m_generation = GpuContext::generation();
  glGenTextures(1, &m_texture);
  GpuContext::bindTexture(GpuContext::kUploadUnit, m_texture);
  // 16 bits of depth: the light's box is at most a few hundred metres deep,
  // so a step is a few millimetres, well inside the lookup's offset along
  // the normal; half the memory and bandwidth of 24 bits (stored in 32).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, m_size, m_size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a shadow sampler return the outcome of reference <= stored depth; linear filtering then
  // blends outcomes, not depths.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &m_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_texture, 0);
  GLenum none = GL_NONE;
  // The framebuffer has no colour attachment, so drawing and reading colour are both switched off.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::error("the shadow map (" + std::to_string(m_size) + " x " + std::to_string(m_size) +
               ") could not be made");
}

void ShadowMap::begin() {
  ensure();
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glViewport(0, 0, m_size, m_size);
  // Must precede the clear: glClear leaves depth untouched while depth writes are masked.
  GpuContext::setDepth(true, true);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths away from the light, more on steep slopes, so lit surfaces do not shadow
  // themselves.
  glPolygonOffset(1.5f, 3.f);
}

void ShadowMap::end() {
  glDisable(GL_POLYGON_OFFSET_FILL);
  // The viewport stays at the map's size; the next pass has to set its own.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowMap::bindTexture(int unit) {
  ensure();
  GpuContext::bindTexture(unit, m_texture);
}

}  // namespace engine

namespace engine {

int ShadowMap::textureSize() const { return GpuContext::owns(m_generation) ? m_size : 0; }

}  // namespace engine

#include "platform/render/ShadowMap.h"

#include <epoxy/gl.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Log.h"
#include "platform/render/GpuContext.h"

namespace engine {

ShadowMap::ShadowMap(int size) : m_size(size < 64 ? 64 : size) {}

ShadowMap::~ShadowMap() {
  if (!GpuContext::owns(m_generation)) return;
  GpuContext::forgetTexture(m_texture);
  glDeleteFramebuffers(1, &m_fbo);
  glDeleteTextures(1, &m_texture);
}

void ShadowMap::fit(const glm::vec3& lightDirection, const glm::vec3& focus, float radius, float depth) {
  glm::vec3 dir = glm::normalize(lightDirection);
  glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
  glm::mat4 view = glm::lookAtLH(glm::vec3(0.f), dir, up);
  glm::vec3 c = glm::vec3(view * glm::vec4(focus, 1.f));
  const float texel = 2.f * radius / float(m_size);
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  glm::mat4 proj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - depth * 0.5f,
                                   c.z + depth * 0.5f);
  m_viewProj = proj * view;
  const glm::mat4 bias(0.5f, 0.f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.5f, 0.5f, 0.5f, 1.f);
  m_shadowMatrix = bias * m_viewProj;
}

void ShadowMap::ensure() {
  if (GpuContext::owns(m_generation)) return;
  m_generation = GpuContext::generation();
  glGenTextures(1, &m_texture);
  GpuContext::bindTexture(GpuContext::kUploadUnit, m_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_size, m_size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &m_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_texture, 0);
  GLenum none = GL_NONE;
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
  GpuContext::setDepth(true, true);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.f);
}

void ShadowMap::end() {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowMap::bindTexture(int unit) {
  ensure();
  GpuContext::bindTexture(unit, m_texture);
}

}  // namespace engine

/*
 * Pairs a colour texture with a framebuffer and depth buffer that are made late: the constructor
 * and resize() record the wanted size, and ensure() brings the GL side in line with it. bind(),
 * texture() and framebuffer() each go through ensure() first. A source set with copyOnRead() stays
 * pending until texture() copies it or bind() drops it.
 */
#include "platform/render/RenderTexture.h"

#include <map>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/render/Gl.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Texture.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>>& cache() {
  static std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>> c;
  return c;
}

void checkSize(const std::string& name, int width, int height) {
  if (width < 1 || height < 1 || width > 8192 || height > 8192)
    throw std::invalid_argument("render texture '" + name + "': size " + std::to_string(width) + " x " +
                                std::to_string(height) + " is outside 1..8192");
}
}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::findByName(const std::string& name) {
  if (name.empty()) return nullptr;
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  auto rt = std::make_shared<RenderTexture>(name, kDefaultWidth, kDefaultHeight);
  // The cache shares ownership, so a named texture lives at least until clearCache(), even when
  // nobody else holds it.
  c.emplace(name, rt);
  return rt;
}

void RenderTexture::clearCache() { cache().clear(); }

RenderTexture::RenderTexture(std::string name, int width, int height, bool smooth) : m_name(std::move(name)) {
  checkSize(m_name, width, height);
  m_color = Texture::gpuOnly("rt:" + m_name, width, height, smooth);
  m_rect = glm::ivec4(0, 0, width, height);
}

RenderTexture::~RenderTexture() {
  // Ids from a lost context may name other objects in the new one, so they are not deleted.
  if (!GpuContext::owns(m_generation)) return;
  glDeleteFramebuffers(1, &m_fbo);
  glDeleteRenderbuffers(1, &m_depth);
}

void RenderTexture::resize(int width, int height) {
  checkSize(m_name, width, height);
  m_rect = glm::ivec4(0, 0, width, height);
  m_color->resize(width, height);
}

void RenderTexture::ensure() {
  // After a resize from 512 x 256 to 1024 x 512, m_allocated still holds the old size, so the next
  // call gives the same GL objects new depth storage.
  if (GpuContext::owns(m_generation) && m_allocated == glm::ivec2(width(), height())) return;
  if (!GpuContext::owns(m_generation)) {
    m_generation = GpuContext::generation();
    glGenFramebuffers(1, &m_fbo);
    glGenRenderbuffers(1, &m_depth);
  }
  // Recorded before the completeness check, so a failure is logged once per size and context, not
  // on every call.
  m_allocated = glm::ivec2(width(), height());
  glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width(), height());
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color->glId(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::error("render texture '" + m_name + "' could not be made (" + std::to_string(width()) + " x " +
               std::to_string(height()) + ")");
}

unsigned RenderTexture::framebuffer() {
  ensure();
  return m_fbo;
}

void RenderTexture::bind() {
  // New drawing replaces the image, so a pending copy would overwrite it later.
  m_copySource = nullptr;
  ensure();
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glViewport(0, 0, width(), height());
}

Texture* RenderTexture::texture() {
  ensure();
  if (m_copySource != nullptr) {
    RenderTarget* source = m_copySource;
    m_copySource = nullptr;
    const glm::ivec4 r = source->rect();
    // The source's framebuffer() may itself change the bindings through ensure(), so the draw side
    // is bound after it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
    // The blit takes corners, not sizes: a rectangle of 640 x 360 at (100, 50) runs to (740, 410).
    glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, 0, 0, width(), height(), GL_COLOR_BUFFER_BIT,
                      r.z == width() && r.w == height() ? GL_NEAREST : GL_LINEAR);
    // After a copy the default framebuffer is bound, so callers must bind their target after
    // calling texture().
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  return m_color.get();
}

}  // namespace engine

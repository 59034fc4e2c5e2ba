#pragma once
// The directional light's shadow map: one square depth texture fitted to
// the part of the main camera's view that shadows cover (fitView), its
// size in whole steps and its position snapped to whole texels so shadows do
// not crawl or swim while the camera moves. Sampled with hardware
// comparison and a few taps of filtering.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

namespace engine {

class ShadowMap {
 public:
  explicit ShadowMap(int size);
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  int size() const { return m_size; }
  // Cover a box of `radius` metres around `focus` across the light, and
  // `depth` metres along it.
  void fit(const glm::vec3& lightDirection, const glm::vec3& focus, float radius, float depth);
  // Cover the eight corners of a view slice across the light, and
  // `casterReach` metres towards the light before them (what stands there
  // can throw a shadow into the view).
  void fitView(const glm::vec3& lightDirection, const std::array<glm::vec3, 8>& corners, float casterReach);
  // Metres one texel covers, across the light.
  float texelSize() const { return m_texel; }
  const glm::mat4& lightViewProj() const { return m_viewProj; }
  // World position to shadow-map texture coordinates and depth (0..1).
  const glm::mat4& shadowMatrix() const { return m_shadowMatrix; }

  // --- GL, context required ---
  // Bind the map as the depth target and clear it; end() unbinds.
  void begin();
  void end();
  // Bind the depth texture for sampling on a texture unit.
  void bindTexture(int unit);
  // The side of the depth texture made for this context (ES 3.0 cannot ask
  // a texture its size, so it is the one it was made with); 0 before it is made.
  int textureSize() const;

 private:
  void ensure();

  void setProjection(const glm::mat4& view, const glm::mat4& proj);

  int m_size;
  float m_texel = 0.f;
  glm::mat4 m_viewProj{1.f};
  glm::mat4 m_shadowMatrix{1.f};
  unsigned m_fbo = 0;
  unsigned m_texture = 0;
  std::uint32_t m_generation = 0;
};

}  // namespace engine

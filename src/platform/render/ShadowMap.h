#pragma once
// The directional light's shadow map: one square depth texture covering a
// fixed box around a focus point (in front of the main camera), snapped to
// whole texels so shadows do not crawl while the camera moves. Sampled with
// hardware comparison and a few taps of filtering.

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
  const glm::mat4& lightViewProj() const { return m_viewProj; }
  // World position to shadow-map texture coordinates and depth (0..1).
  const glm::mat4& shadowMatrix() const { return m_shadowMatrix; }

  // --- GL, context required ---
  // Bind the map as the depth target and clear it; end() unbinds.
  void begin();
  void end();
  // Bind the depth texture for sampling on a texture unit.
  void bindTexture(int unit);

 private:
  void ensure();

  int m_size;
  glm::mat4 m_viewProj{1.f};
  glm::mat4 m_shadowMatrix{1.f};
  unsigned m_fbo = 0;
  unsigned m_texture = 0;
  std::uint32_t m_generation = 0;
};

}  // namespace engine

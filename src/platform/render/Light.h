#pragma once
// A directional light: shines along its object's forward axis (+Z). The
// first enabled light of a world lights it and casts its shadows. Scene data:
//   {"type": "Light", "color": "#fff4e0", "intensity": 1.0, "shadowStrength": 0.5}
// Shadow strength 0 turns shadows off; 1 makes them as dark as unlit
// surfaces. Out-of-range values are clamped, with an error naming the object.

#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

class Light : public Behaviour {
 public:
  ~Light() override;
  // Enabled lights of every World, in the order they were enabled.
  static const std::vector<Light*>& all();

  const glm::vec4& color() const { return m_color; }
  void setColor(const glm::vec4& c) { m_color = c; }
  float intensity() const { return m_intensity; }
  void setIntensity(float i);  // 0..8
  float shadowStrength() const { return m_shadowStrength; }
  void setShadowStrength(float s);  // clamped to 0..1
  // The direction the light travels, in world space.
  glm::vec3 direction() const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<Light>& t);

 private:
  glm::vec4 m_color{1.f, 0.96f, 0.9f, 1.f};
  float m_intensity = 1.f;
  float m_shadowStrength = 1.f;
};

}  // namespace engine

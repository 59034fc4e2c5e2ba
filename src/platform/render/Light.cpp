/*
 * Keeps enabled lights in a shared list, which onEnable and onDisable maintain and all hands out.
 * The setters clamp their input, but described fields are bound straight to the members, so awake
 * checks those values again.
 */
#include "platform/render/Light.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/ComponentList.h"
#include "platform/render/RenderTypes.h"

namespace engine {

Light::~Light() { ComponentList<Light>::remove(this); }

const std::vector<Light*>& Light::all() { return ComponentList<Light>::items(); }

void Light::setIntensity(float i) {
  // NaN is refused first because std::clamp would pass it through: its comparisons are all false.
  if (!std::isnan(i)) m_intensity = std::clamp(i, 0.f, 8.f);
}

void Light::setShadowStrength(float s) {
  if (!std::isnan(s)) m_shadowStrength = std::clamp(s, 0.f, 1.f);
}

glm::vec3 Light::direction() const { return object().forward(); }

void Light::awake() {
  const std::string where = "Light on '" + object().path() + "': ";
  // Written as a negated range so that NaN is caught too.
  if (!(m_shadowStrength >= 0.f && m_shadowStrength <= 1.f)) {
    log::error(where + "shadowStrength " + std::to_string(m_shadowStrength) + " is outside 0..1; clamped");
    // The setter ignores NaN, so that case is replaced by 1 beforehand; a value of 3 goes in as it
    // is and is clamped to 1.
    setShadowStrength(std::isnan(m_shadowStrength) ? 1.f : m_shadowStrength);
  }
  if (!(m_intensity >= 0.f && m_intensity <= 8.f)) {
    log::error(where + "intensity " + std::to_string(m_intensity) + " is outside 0..8; clamped");
    setIntensity(std::isnan(m_intensity) ? 1.f : m_intensity);
  }
}

void Light::onEnable() { ComponentList<Light>::add(this); }

void Light::onDisable() { ComponentList<Light>::remove(this); }

void Light::describe(TypeBuilder<Light>& t) {
  t.field("color", &Light::m_color);
  t.field("intensity", &Light::m_intensity);
  t.field("shadowStrength", &Light::m_shadowStrength);
}

}  // namespace engine

void engine::registerLight(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::Light>(registry, "Light", engine::Light::describe);
}

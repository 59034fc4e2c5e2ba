/*
 * Holds a number within a range, reports changes to it and draws the track, fill and knob. The
 * stored value may fall outside the bounds, so value() passes it through constrain, and setRange
 * and setValue compare the constrained value before and after to decide on the event. valueAt and
 * draw share handleRadius, so finger and knob positions use the same scale.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/World.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiTypes.h"

namespace engine {

float Slider::constrain(float v) const {
  // Only setRange puts the bounds in order; fields filled through describe may be reversed, and
  // std::clamp needs lo <= hi.
  float lo = std::min(m_minValue, m_maxValue), hi = std::max(m_minValue, m_maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  // Rounding can leave a fractional range: in 0.5 to 3.7, 3.7 rounds to 4 and is pulled back to 3.
  if (m_wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

void Slider::setRange(float minValue, float maxValue) {
  // m_value itself is left alone: 8 in 0..10 reads 5 once the range is 0..5, and 8 again when it
  // is widened back.
  float old = value();
  setLook(m_minValue, std::min(minValue, maxValue));
  setLook(m_maxValue, std::max(minValue, maxValue));
  if (value() != old) m_onValueChanged.invoke(world());
}

void Slider::setValue(float v) {
  float old = value();
  setLook(m_value, constrain(v));
  if (m_value != old) m_onValueChanged.invoke(world());
}

void Slider::step(float fraction) {
  float delta = (std::max(m_minValue, m_maxValue) - std::min(m_minValue, m_maxValue)) * fraction;
  // In 0..5 a fraction of 0.05 gives 0.25, which rounds to 0 and is raised to 1; copysign keeps
  // the direction.
  if (m_wholeNumbers && delta != 0.f)
    delta = std::copysign(std::max(1.f, std::round(std::abs(delta))), delta);
  setValue(value() + delta);
}

float Slider::normalizedValue() const {
  float lo = std::min(m_minValue, m_maxValue), hi = std::max(m_minValue, m_maxValue);
  return hi > lo ? (value() - lo) / (hi - lo) : 0.f;
}

float Slider::handleRadius(const UiRect& rect, float s) { return std::min(rect.height * 0.5f, 36.f * s); }

float Slider::valueAt(float screenX, const UiRect& rect, float s) const {
  float r = handleRadius(rect, s);
  // The knob's centre stays one radius inside each end. With left 0, width 300 and r 30, span is
  // 240 and screenX 90 gives t = 0.25.
  float span = rect.width - 2.f * r;
  float t = span > 0.f ? std::clamp((screenX - rect.left() - r) / span, 0.f, 1.f) : 0.f;
  float lo = std::min(m_minValue, m_maxValue), hi = std::max(m_minValue, m_maxValue);
  return lo + (hi - lo) * t;
}

void Slider::draw(UiPainter& painter, const UiRect& rect, const glm::vec4& tint) const {
  if (rect.empty()) return;
  float s = painter.canvasScale();
  float r = handleRadius(rect, s);
  float trackH = std::max(6.f * s, rect.height * 0.32f);
  glm::vec2 c = rect.center();
  UiRect track{rect.left() + r * 0.4f, c.y - trackH * 0.5f, rect.width - r * 0.8f, trackH};
  auto rounded = Sprite::findByName("rounded_white");
  auto knob = Sprite::findByName("knob");
  glm::vec4 dim = m_interactable ? glm::vec4(1.f) : glm::vec4(0.6f, 0.6f, 0.6f, 0.8f);
  painter.sprite(rounded.get(), track, m_backgroundColor * tint * dim);
  // The inverse of valueAt, so apart from rounding the knob is drawn under the finger that set it.
  float handleX = rect.left() + r + (rect.width - 2.f * r) * normalizedValue();
  painter.sprite(rounded.get(), track, m_fillColor * tint * dim, handleX);
  // The knob tile has its shadow below the disc; centre the disc on the track.
  float d = r * 2.f * (96.f / 72.f);
  painter.sprite(knob.get(), UiRect{handleX - d * 0.5f, c.y - d * 0.5f + r * 0.08f, d, d},
                 m_handleColor * tint * dim);
}

void Slider::describe(TypeBuilder<Slider>& t) {
  t.field("minValue", &Slider::m_minValue);
  t.field("maxValue", &Slider::m_maxValue);
  t.field("value", &Slider::m_value);
  t.field("wholeNumbers", &Slider::m_wholeNumbers);
  t.field("interactable", &Slider::m_interactable);
  t.field("onValueChanged", &Slider::m_onValueChanged);
  t.field("fillColor", &Slider::m_fillColor);
  t.field("backgroundColor", &Slider::m_backgroundColor);
  t.field("handleColor", &Slider::m_handleColor);
}

}  // namespace engine

void engine::registerSlider(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::Slider>(registry, "Slider", engine::Slider::describe);
}

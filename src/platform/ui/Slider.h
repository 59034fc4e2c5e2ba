#pragma once
// A horizontal slider between minValue and maxValue. Its value is clamped
// to the range when set (and rounded with wholeNumbers), and reads back
// clamped; setValue runs "onValueChanged" when the value it ends up with
// differs from the one before. A finger on it moves the handle to the finger
// and drags it. It draws its own track, fill and handle.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"  // Fields.h needs Object complete
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiRect.h"

namespace engine {

class UiPainter;

class Slider : public Component {
 public:
  float minValue() const { return m_minValue; }
  float maxValue() const { return m_maxValue; }
  // A range given backwards is taken the right way round.
  void setRange(float minValue, float maxValue);
  bool wholeNumbers() const { return m_wholeNumbers; }
  void setWholeNumbers(bool v) { setLook(m_wholeNumbers, v); }
  float value() const { return constrain(m_value); }
  void setValue(float value);
  void setValueWithoutNotify(float value) { setLook(m_value, constrain(value)); }
  // Moves the value by `fraction` of the range (negative: down), through
  // setValue. A whole-number slider moves at least one, or rounding could
  // pin it in place.
  void step(float fraction);
  // 0..1 along the range.
  float normalizedValue() const;
  bool interactable() const { return m_interactable; }
  void setInteractable(bool v) { setLook(m_interactable, v); }
  UiEvent& onValueChanged() { return m_onValueChanged; }

  // --- routing and drawing, from the UI system ---
  float valueAt(float screenX, const UiRect& rect, float canvasScale) const;
  void draw(UiPainter& painter, const UiRect& rect, const glm::vec4& tint) const;

  static void describe(TypeBuilder<Slider>& t);

 private:
  float constrain(float v) const;
  static float handleRadius(const UiRect& rect, float canvasScale);

  float m_minValue = 0.f;
  float m_maxValue = 1.f;
  float m_value = 0.f;
  bool m_wholeNumbers = false;
  bool m_interactable = true;
  UiEvent m_onValueChanged;
  glm::vec4 m_fillColor{0.25f, 0.72f, 0.98f, 1.f};
  glm::vec4 m_backgroundColor{0.08f, 0.12f, 0.2f, 0.55f};
  glm::vec4 m_handleColor{1.f};
};

}  // namespace engine

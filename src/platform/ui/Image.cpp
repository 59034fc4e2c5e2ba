/*
 * Draws a sprite or a plain rectangle in one of three fill modes. draw combines the colour with
 * the caller's tint, fits the rectangle through drawRect and hands the result to the painter.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiTypes.h"

namespace engine {

float Image::fillAmount() const {
  // Scene data may hold any number; what the game reads is always in range.
  return std::isnan(m_fillAmount) ? 0.f : std::clamp(m_fillAmount, 0.f, 1.f);
}

void Image::setFillAmount(float amount) {
  // NaN is caught first because clamp would pass it through.
  setLook(m_fillAmount, std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f));
}

UiRect Image::drawRect(const UiRect& rect) const {
  if (!m_preserveAspect || !m_sprite || rect.empty()) return rect;
  glm::vec2 s = m_sprite->size();
  // The smaller ratio fits both sides: a 100 x 50 sprite in a 200 x 200 rectangle gets k = 2 and
  // covers 200 x 100, centred.
  float k = std::min(rect.width / s.x, rect.height / s.y);
  glm::vec2 size = s * k;
  glm::vec2 c = rect.center();
  return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

void Image::draw(UiPainter& painter, const UiRect& rect, const glm::vec4& tint) const {
  glm::vec4 colour = m_color * tint;
  if (colour.a <= 0.f) return;
  UiRect r = drawRect(rect);
  switch (m_fillMethod) {
    case FillMethod::None:
      painter.sprite(m_sprite.get(), r, colour);
      break;
    case FillMethod::Horizontal:
      // The last argument is the cut's screen x: left 100, width 200 and a fill of 0.25 give 150.
      if (fillAmount() > 0.f) painter.sprite(m_sprite.get(), r, colour, r.left() + r.width * fillAmount());
      break;
    case FillMethod::Radial360:
      if (m_sprite) {
        painter.radial(*m_sprite, r, colour, fillAmount());
      } else {
        // radial takes a sprite by reference, so the atlas's white one stands in when none is set.
        painter.radial(SpriteAtlas::instance().white(), r, colour, fillAmount());
      }
      break;
  }
}

void Image::describe(TypeBuilder<Image>& t) {
  t.field("sprite", &Image::m_sprite);
  t.field("color", &Image::m_color);
  t.field("fillAmount", &Image::m_fillAmount);
  t.field("fillMethod", &Image::m_fillMethod);
  t.field("preserveAspect", &Image::m_preserveAspect);
  t.field("raycastTarget", &Image::m_raycastTarget);
}

}  // namespace engine

void engine::registerImage(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::Image>(registry, "Image", engine::Image::describe);
}

/*
 * Draws a label as one textured rectangle, with a second, darker one beneath it when the shadow is
 * on. The size in screen pixels and the wrap width go to the painter's text cache, which returns
 * an image to be fitted, aligned and tinted here. Registration at the end ties the members to
 * their field names.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextCache.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiTypes.h"

namespace engine {

int Text::pixelSize(float canvasScale) const {
  // Size 40 at scale 0.5 gives 20; a result that rounds to 0 is raised to 1.
  return std::max(1, static_cast<int>(std::lround(float(m_fontSize.value) * canvasScale)));
}

void Text::draw(UiPainter& painter, const UiRect& rect, const glm::vec4& tint) const {
  glm::vec4 colour = m_color * tint;
  if (m_text.empty() || colour.a <= 0.f || rect.width < 1.f || painter.textCache() == nullptr) return;
  // Cutting off the fraction keeps the wrap width within the rectangle, and a change from 200.2 to
  // 200.7 does not rebuild the image.
  int wrap = std::max(1, static_cast<int>(rect.width));
  const TextImage* image =
      painter.textCache()->get(*this, pixelSize(painter.canvasScale()), wrap, painter.frame());
  if (image == nullptr || image->width == 0) return;
  float w = float(image->width), h = float(image->height);
  // Shrinks but never enlarges. A 180 by 60 image in a 200 by 30 rectangle gets min(1, 1.11, 0.5)
  // = 0.5 and is drawn 90 by 30. A rectangle without height sets no height limit.
  float k = std::min({1.f, rect.width / w, rect.height > 0.f ? rect.height / h : 1.f});
  w *= k;
  h *= k;
  float x = rect.left();
  if (m_alignment == TextAlignment::Center) x = rect.left() + (rect.width - w) * 0.5f;
  if (m_alignment == TextAlignment::Right) x = rect.right() - w;
  float y = rect.top() + (rect.height - h) * 0.5f;
  // Whole pixels keep unscaled glyphs sharp.
  if (k == 1.f) {
    x = std::round(x);
    y = std::round(y);
  }
  if (m_shadow) {
    // The offset follows the font size but stays at least one pixel: size 40 gives 2, size 5 gives
    // 1. The shadow is appended first so that the text covers it.
    float off = std::max(1.f, std::round(float(pixelSize(painter.canvasScale())) * 0.06f));
    painter.texture(image->texture, UiRect{x, y + off, w, h}, {0.f, 0.f}, {1.f, 1.f},
                    glm::vec4(0.f, 0.f, 0.f, 0.45f * colour.a));
  }
  painter.texture(image->texture, UiRect{x, y, w, h}, {0.f, 0.f}, {1.f, 1.f}, colour);
}

void Text::describe(TypeBuilder<Text>& t) {
  t.field("text", &Text::m_text);
  t.field("fontSize", &Text::m_fontSize);
  t.field("color", &Text::m_color);
  t.field("alignment", &Text::m_alignment);
  t.field("bold", &Text::m_bold);
  t.field("shadow", &Text::m_shadow);
  t.field("raycastTarget", &Text::m_raycastTarget);
}

}  // namespace engine

void engine::registerText(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::Text>(registry, "Text", engine::Text::describe);
}

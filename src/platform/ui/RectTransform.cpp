/*
 * Computes a UI object's screen rectangle from its anchors, pivot, offset and size. rect finds the
 * parent frame by climbing the object tree and passes it to layout, which does the arithmetic.
 * Nothing is cached here, so each rect call walks the ancestors again.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace engine {

UiRect RectTransform::layout(const UiRect& frame, float s) const {
  UiRect parent = frame;
  if (m_safeArea)
    if (UiSystem* ui = object().world().system<UiSystem>()) parent = frame.intersect(ui->safeRect());
  // Work bottom-up inside the parent, then turn the result into screen rows.
  float ax0 = m_anchorMin.x * parent.width, ax1 = m_anchorMax.x * parent.width;
  float ay0 = m_anchorMin.y * parent.height, ay1 = m_anchorMax.y * parent.height;
  glm::vec3 scale = object().localScale();
  // Stretched anchors on an 800 pixel parent with a size delta of -40 at canvas scale 0.5 give 800
  // - 20 = 780, before the local scale.
  float w = ((ax1 - ax0) + m_sizeDelta.x * s) * scale.x;
  float h = ((ay1 - ay0) + m_sizeDelta.y * s) * scale.y;
  float pivotX = ax0 + (ax1 - ax0) * m_pivot.x + m_anchoredPosition.x * s;
  float pivotY = ay0 + (ay1 - ay0) * m_pivot.y + m_anchoredPosition.y * s;
  // The scaled size is spread around the pivot, so local scale leaves the pivot point in place.
  float left = pivotX - w * m_pivot.x;
  float bottom = pivotY - h * m_pivot.y;
  // Flips y: with a parent 600 tall, bottom 50 and height 100, the top edge lies 450 below the
  // parent's top.
  return {parent.x + left, parent.y + parent.height - (bottom + h), w, h};
}

UiRect RectTransform::rect() const {
  UiSystem* ui = object().world().system<UiSystem>();
  float s = ui ? ui->canvasScale() : 1.f;
  UiRect parentRect = ui ? ui->screenRect() : UiRect{0.f, 0.f, 1920.f, 1080.f};
  // The nearest ancestor with a layout of its own sets the frame.
  for (Object* p = object().parentPtr(); p != nullptr; p = p->parentPtr())
    if (auto* rt = p->getComponentPtr<RectTransform>()) {
      // Recurses until no ancestor has a RectTransform; objects without one are passed over.
      parentRect = rt->rect();
      break;
    }
  return layout(parentRect, s);
}

void RectTransform::onEnable() {
  if (auto* ui = world().system<UiSystem>()) ui->add(*this);
}

void RectTransform::onDisable() {
  if (auto* ui = world().system<UiSystem>()) ui->remove(*this);
}

void RectTransform::describe(TypeBuilder<RectTransform>& t) {
  t.field("anchorMin", &RectTransform::m_anchorMin);
  t.field("anchorMax", &RectTransform::m_anchorMax);
  t.field("pivot", &RectTransform::m_pivot);
  t.field("anchoredPosition", &RectTransform::m_anchoredPosition);
  t.field("sizeDelta", &RectTransform::m_sizeDelta);
  t.field("safeArea", &RectTransform::m_safeArea);
}

}  // namespace engine

void engine::registerRectTransform(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::RectTransform>(registry, "RectTransform",
                                                   engine::RectTransform::describe);
}

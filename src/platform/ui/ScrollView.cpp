/*
 * Turns finger drags, page glides and positions set by code into shifts of the content's anchored
 * position. The position is not stored but worked out afresh from the two rectangles, and drags,
 * glides and the setter all go through moveTo, which clamps the target and ends in changed to
 * report it. A drag runs beginDrag, dragTo, endDrag; endDrag may start a glide, which update then
 * advances.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace engine {

namespace {
RectTransform* rectOf(const Object* o) { return o ? o->getComponentPtr<RectTransform>() : nullptr; }
}  // namespace

float ScrollView::range() const {
  RectTransform* view = rectOf(&object());
  RectTransform* content = rectOf(m_content.get());
  if (view == nullptr || content == nullptr) return 0.f;
  return std::max(0.f, content->rect().width - view->rect().width);
}

float ScrollView::horizontalNormalizedPosition() const {
  RectTransform* view = rectOf(&object());
  RectTransform* content = rectOf(m_content.get());
  float r = range();
  if (view == nullptr || content == nullptr || r <= 0.f) return 0.f;
  // With the viewport at x 100 and 400 wide, and the content at x -200 and 1000 wide, r is 600 and
  // p is 300 / 600 = 0.5.
  float p = (view->rect().x - content->rect().x) / r;
  // Layout arithmetic leaves crumbs; the ends are exact.
  if (std::abs(p) < 1e-4f) p = 0.f;
  if (std::abs(p - 1.f) < 1e-4f) p = 1.f;
  return p;
}

void ScrollView::moveTo(float position) {
  RectTransform* view = rectOf(&object());
  RectTransform* content = rectOf(m_content.get());
  float r = range();
  if (view == nullptr || content == nullptr) return;
  // NaN is replaced first because std::clamp would let it through.
  position = std::clamp(std::isnan(position) ? 0.f : position, 0.f, 1.f);
  float wanted = view->rect().x - position * r;
  float now = content->rect().x;
  UiSystem* ui = world().system<UiSystem>();
  float s = ui ? ui->canvasScale() : 1.f;
  glm::vec2 ap = content->anchoredPosition();
  // Rectangles are in screen pixels, anchored positions in canvas units: 90 pixels at scale 1.5 is
  // a shift of 60.
  ap.x += (wanted - now) / s;
  content->setAnchoredPosition(ap);
  changed();
}

void ScrollView::changed() {
  float p = horizontalNormalizedPosition();
  if (p == m_lastReported) return;
  m_lastReported = p;
  m_onValueChanged.invoke(world());
}

void ScrollView::setHorizontalNormalizedPosition(float position) {
  m_gliding = false;
  // Re-read so that changed() compares with the position just before this call, not with an older
  // report.
  m_lastReported = horizontalNormalizedPosition();
  moveTo(position);
}

int ScrollView::currentPage() const {
  if (m_pageCount < 2) return 0;
  return static_cast<int>(std::lround(horizontalNormalizedPosition() * float(m_pageCount - 1)));
}

void ScrollView::beginDrag(glm::vec2 p) {
  m_dragging = true;
  m_gliding = false;
  m_dragStart = p;
  m_dragStartPosition = horizontalNormalizedPosition();
  m_lastReported = m_dragStartPosition;
}

void ScrollView::dragTo(glm::vec2 p) {
  if (!m_dragging) return;
  float r = range();
  if (r <= 0.f) return;
  // Measured from the drag's start, so overshoot past an end does not build up. With r = 600, 150
  // pixels to the left adds 0.25.
  moveTo(m_dragStartPosition - (p.x - m_dragStart.x) / r);
}

void ScrollView::endDrag(glm::vec2 p) {
  if (!m_dragging) return;
  // Must come before the flag is cleared, since dragTo ignores points outside a drag.
  dragTo(p);
  m_dragging = false;
  if (m_pageCount < 2) return;
  float pos = horizontalNormalizedPosition();
  float step = 1.f / float(m_pageCount - 1);
  int page = static_cast<int>(std::lround(pos / step));
  // A swipe of a fifth of the viewport turns the page even if it did not
  // reach half way.
  RectTransform* view = rectOf(&object());
  float swipe = p.x - m_dragStart.x;
  float viewWidth = view ? view->rect().width : 0.f;
  int startPage = static_cast<int>(std::lround(m_dragStartPosition / step));
  // A page already turned by distance is not turned twice. With three pages, a 400-pixel viewport
  // and a range of 800, a 100-pixel swipe left from page 0 reaches 0.125, still nearest page 0, so
  // it becomes page 1.
  if (viewWidth > 0.f && std::abs(swipe) > viewWidth * 0.2f && page == startPage)
    page = startPage + (swipe < 0.f ? 1 : -1);
  page = std::clamp(page, 0, m_pageCount - 1);
  m_glideFrom = pos;
  m_glideTo = float(page) * step;
  m_glideTime = 0.f;
  m_gliding = m_glideFrom != m_glideTo;
}

void ScrollView::cancelDrag() { m_dragging = false; }

void ScrollView::update() {
  if (!m_gliding) return;
  // Menus run in real time, whatever the game's time scale.
  m_glideTime += world().time().unscaledDeltaTime;
  float t = m_glideSeconds > 0.f ? std::min(1.f, m_glideTime / m_glideSeconds) : 1.f;
  // Cubic ease-out: at half time the glide has covered 1 - 0.125 = 0.875 of its way.
  float eased = 1.f - (1.f - t) * (1.f - t) * (1.f - t);
  if (t >= 1.f) m_gliding = false;
  // The last step uses m_glideTo itself, so rounding in the blend cannot leave the page slightly
  // off.
  moveTo(t >= 1.f ? m_glideTo : m_glideFrom + (m_glideTo - m_glideFrom) * eased);
}

void ScrollView::onDisable() {
  m_dragging = false;
  m_gliding = false;
}

void ScrollView::describe(TypeBuilder<ScrollView>& t) {
  t.field("content", &ScrollView::m_content);
  t.field("pageCount", &ScrollView::m_pageCount);
  t.field("glideSeconds", &ScrollView::m_glideSeconds);
  t.field("onValueChanged", &ScrollView::m_onValueChanged);
}

}  // namespace engine

void engine::registerScrollView(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::ScrollView>(registry, "ScrollView", engine::ScrollView::describe);
}

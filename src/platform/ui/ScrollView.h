#pragma once
// A horizontal scroll view: its own rectangle is the viewport (children
// draw clipped to it), "content" is the object whose RectTransform moves.
// The normalised position runs from 0 (content's left edge at the
// viewport's left) to 1 (right edges together). A finger drags the content;
// with pageCount of 2 or more, letting go glides to the nearest page (or
// the next one in the direction of a clear swipe), pages being evenly
// spaced positions 0, 1/(n-1), ..., 1. "onValueChanged" runs whenever the
// position changes: dragging, gliding, or set by code.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"  // Fields.h needs Object complete
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class Object;

class ScrollView : public Component {
 public:
  const Ref<Object>& content() const { return m_content; }
  void setContent(Ref<Object> content) { m_content = content; }
  int pageCount() const { return m_pageCount; }
  void setPageCount(int n) { m_pageCount = n; }
  UiEvent& onValueChanged() { return m_onValueChanged; }

  float horizontalNormalizedPosition() const;
  // Jumps there (clamped to 0..1), ending a glide.
  void setHorizontalNormalizedPosition(float position);
  // The page nearest to the current position, 0-based.
  int currentPage() const;
  bool dragging() const { return m_dragging; }
  bool gliding() const { return m_gliding; }

  // --- routing, from the UI system ---
  void beginDrag(glm::vec2 screenPoint);
  void dragTo(glm::vec2 screenPoint);
  void endDrag(glm::vec2 screenPoint);
  void cancelDrag();

  void update() override;
  void onDisable() override;

  static void describe(TypeBuilder<ScrollView>& t);

 private:
  // Screen pixels the content can move; 0 when it fits in the viewport.
  float range() const;
  void moveTo(float position);
  void changed();

  Ref<Object> m_content;
  int m_pageCount = 0;
  float m_glideSeconds = 0.25f;
  UiEvent m_onValueChanged;
  bool m_dragging = false;
  glm::vec2 m_dragStart{0.f};
  float m_dragStartPosition = 0.f;
  bool m_gliding = false;
  float m_glideFrom = 0.f, m_glideTo = 0.f, m_glideTime = 0.f;
  float m_lastReported = -1.f;
};

}  // namespace engine

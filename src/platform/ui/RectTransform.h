#pragma once
// Anchored layout of a UI object inside its parent's rectangle (the screen
// for a UI root). Values are in reference pixels (a 1920x1080 screen) and
// scaled with the canvas; anchors, pivot and positions count from the bottom
// left of the parent, y up, as UI layouts usually do. rect() gives the
// result in screen pixels, origin top left.
//
//   anchorMin, anchorMax   corners of the anchor box, 0..1 of the parent
//   pivot                  the point of the rectangle that anchoredPosition places
//   anchoredPosition       pivot offset from the anchor point
//   sizeDelta              size added to the anchor box (the size when both anchors meet)
//   safeArea               lay out inside the part of the parent within the screen's
//                          safe area (UiSystem::setSafeArea): the HUD's and menus'
//                          edge-anchored controls and the panels' cards; backdrops
//                          still cover the whole screen
//
// The object's local scale scales the rectangle about its pivot. Its local
// rotation about Z turns what the object itself draws about the rectangle's
// centre, counter-clockwise for a positive angle (a steering wheel); layout,
// hit tests and children stay upright.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"  // Fields.h needs Object complete
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/UiRect.h"

namespace engine {

class RectTransform : public Component {
 public:
  const glm::vec2& anchorMin() const { return m_anchorMin; }
  const glm::vec2& anchorMax() const { return m_anchorMax; }
  const glm::vec2& pivot() const { return m_pivot; }
  const glm::vec2& anchoredPosition() const { return m_anchoredPosition; }
  const glm::vec2& sizeDelta() const { return m_sizeDelta; }
  void setAnchorMin(glm::vec2 v) { setLayout(m_anchorMin, v); }
  void setAnchorMax(glm::vec2 v) { setLayout(m_anchorMax, v); }
  void setAnchors(glm::vec2 min, glm::vec2 max) {
    setLayout(m_anchorMin, min);
    setLayout(m_anchorMax, max);
  }
  void setPivot(glm::vec2 v) { setLayout(m_pivot, v); }
  void setAnchoredPosition(glm::vec2 v) { setLayout(m_anchoredPosition, v); }
  void setSizeDelta(glm::vec2 v) { setLayout(m_sizeDelta, v); }

  // Screen pixels, from the parents' layout, the UI system's screen size and
  // canvas scale (1920x1080 at scale 1 in a world without a UI system).
  UiRect rect() const;
  glm::vec2 screenCenter() const { return rect().center(); }

  // This rectangle inside the given parent rectangle at the given canvas scale.
  UiRect layout(const UiRect& parent, float canvasScale) const;

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<RectTransform>& t);

 private:
  glm::vec2 m_anchorMin{0.5f, 0.5f};
  glm::vec2 m_anchorMax{0.5f, 0.5f};
  glm::vec2 m_pivot{0.5f, 0.5f};
  glm::vec2 m_anchoredPosition{0.f};
  glm::vec2 m_sizeDelta{100.f, 100.f};
  bool m_safeArea = false;
};

}  // namespace engine

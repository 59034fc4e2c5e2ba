#pragma once
// Keyboard and game-controller use of a menu screen, on top of the UI's own
// Tab / Return focus: the arrows and the pad's d-pad move the focus to the
// nearest button or slider in that direction (left/right move a focused
// slider instead), the pad's A presses like Return, and Escape or the pad's
// B / Back press the screen's back button.
//
// Only widgets a finger could reach take the focus: one covered by an open
// panel (its backdrop) or scrolled out of view is skipped, so Tab and the
// arrows stay inside the panel on top.
//
// `backButtons` lists the buttons Escape may press, in order of preference:
// the first one that is reachable now wins (the open panel's close button
// before the screen's own back button). When none is, Escape is left to the
// app (which quits a windowed game).

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace engine {
class UiSystem;
class World;
}  // namespace engine

class MenuNavigation : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Object>> backButtons;
  // Focused by the first arrow press when nothing has the focus (else the
  // first reachable widget).
  engine::Ref<engine::Object> firstSelected;

  void update() override;

  // Whether a live screen takes Escape this frame (it has a reachable back button).
  static bool takesEscape(engine::World& world);

  // The widgets that can take the focus now, in draw order.
  static std::vector<engine::Object*> reachableWidgets(engine::World& world, engine::UiSystem& ui);
  // The nearest of `widgets` from `from` in direction (dx, dy), screen
  // pixels with y down; null when none lies that way.
  static engine::Object* nearestInDirection(const std::vector<engine::Object*>& widgets, engine::Object& from,
                                            int dx, int dy);

 private:
  engine::Object* reachableBackButton(engine::UiSystem& ui);
  void moveFocus(engine::UiSystem& ui, int dx, int dy);
  void keepTabReachable(engine::UiSystem& ui, bool backwards);
};

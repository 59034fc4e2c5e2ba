#pragma once
// The keys and buttons of a screen, by the world's actions, on top of the
// UI's own focus keys (focus-next, confirm): the menu moves (arrows, the
// pad's d-pad) take the focus to the nearest button or slider that way
// (left/right move a focused slider instead), and Back, Pause and Camera
// press the screen's buttons for them, as a tap would.
//
// Only widgets a finger could reach take the focus or a press: one covered by
// an open panel (its backdrop) or scrolled out of view is skipped, so the
// arrows stay inside the panel on top and Back closes the panel first.
//
// Back has one owner at a time: an ad on screen takes it first (the ads
// system, before any behaviour); then the first reachable button of
// `backButtons`, in order of preference (the open panel's close button
// before the screen's own back button, in play the pause button); then,
// when none is reachable, `onBack` (the main menu asks before quitting).
// `pauseButtons` and `cameraButtons` work the same way for Pause and Camera
// (in play: resume before pause, so Pause also closes the pause panel).
//
// `focusPanels`: when listed, the menu moves act only while one of these is
// open (the gameplay HUD leaves the arrows to the bus while driving).

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/InputMap.h"
#include "platform/engine/Object.h"
#include "platform/ui/UiEvent.h"

namespace engine {
class UiSystem;
class World;
}  // namespace engine

class MenuNavigation : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Object>> backButtons;
  engine::UiEvent onBack;
  std::vector<engine::Ref<engine::Object>> pauseButtons;
  std::vector<engine::Ref<engine::Object>> cameraButtons;
  std::vector<engine::Ref<engine::Object>> focusPanels;
  // Focused by the first arrow press when nothing has the focus (else the
  // first reachable widget).
  engine::Ref<engine::Object> firstSelected;

  void update() override;

  // The widgets that can take the focus now, in draw order.
  static std::vector<engine::Object*> reachableWidgets(engine::World& world, engine::UiSystem& ui);
  // The nearest of `widgets` from `from` in direction (dx, dy), screen
  // pixels with y down; null when none lies that way.
  static engine::Object* nearestInDirection(const std::vector<engine::Object*>& widgets, engine::Object& from,
                                            int dx, int dy);

 private:
  engine::Object* firstReachable(engine::UiSystem& ui,
                                 const std::vector<engine::Ref<engine::Object>>& buttons);
  // Presses the first reachable of `buttons` for a press of `action`; true when one took it.
  bool pressFor(engine::UiSystem& ui, engine::Action action,
                const std::vector<engine::Ref<engine::Object>>& buttons);
  bool movesAllowed() const;
  void moveFocus(engine::UiSystem& ui, int dx, int dy);
};

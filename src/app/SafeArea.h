#pragma once
// The screen's safe area as the platform reports it: how far in from each
// edge of the window a phone's notch and rounded corners reach, in window
// pixels. A desktop reports none; --safe-area sets it for tests and
// screenshots; the browser's page reports CSS env(safe-area-inset-*) through
// busgame_set_safe_area whenever it changes. The app hands it to the UI
// every frame (UiSystem::setSafeArea), which lays out again only on a change.

#include "platform/ui/UiRect.h"

namespace app {

engine::UiInsets safeAreaInsets();
void setSafeAreaInsets(const engine::UiInsets& insets);

}  // namespace app

// For the browser's page (exported to script): the insets in window pixels,
// that is CSS pixels times the device pixel ratio.
extern "C" void busgame_set_safe_area(float left, float top, float right, float bottom);

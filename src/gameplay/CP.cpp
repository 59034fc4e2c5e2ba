/*
 * Runs a route as a chain of sibling gates, one opened after another, against an optional clock.
 * The start step opens the first child and counts them; Passed() closes a gate and opens its next
 * sibling; the update step refreshes the status line and reports the end of the time once. Gates
 * reach the running route through the static Instantce handle.
 */
#include "gameplay/CP.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "gameplay/GameplayTypes.h"
#include "gameplay/Player.h"
#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Text.h"

engine::Ref<CP> CP::Instantce;

void CP::start() {
  CheckPointLogic();
  totalCP = static_cast<int>(CheckPoints->childCount());
  Instantce = engine::Ref<CP>(this);
  m_statusPanel = world().findPath("Canvas/RouteStatus");
  if (m_statusPanel) m_statusPanel->setActive(totalCP > 0 || timeLimit > 0.f);
  showStatus();
}

void CP::showStatus() {
  if (!m_statusPanel || !m_statusPanel->activeSelf()) return;
  // Rounded up, so 59.2 s left reads 1:00 and 0:00 appears only when the time is out; -1 stands
  // for no limit.
  const int left =
      timeLimit > 0.f
          ? std::max(0, static_cast<int>(std::ceil(timeLimit - world().time().timeSinceLevelLoad)))
          : -1;
  if (left == m_shownSeconds && left != -1) return;
  m_shownSeconds = left;
  // Written into a fixed buffer: the clock changes every second of play.
  char line[64] = "";
  int n = 0;
  if (totalCP > 0) n = std::snprintf(line, sizeof line, "GATES %d / %d", passed, totalCP);
  if (left >= 0)
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%sTIME %d:%02d", n > 0 ? "   " : "",
                  left / 60, left % 60);
  if (auto* text = m_statusPanel->getComponentInChildren<engine::Text>()) text->setText(line);
}

void CP::Passed(engine::Object& gate) {
  // A hidden gate has already been counted, so a repeated report changes nothing.
  if (!gate.activeSelf() || gate.parentPtr() != CheckPoints.get()) return;
  gate.setActive(false);
  ++passed;
  engine::log::info("checkpoint " + std::to_string(passed) + " of " + std::to_string(totalCP));
  m_shownSeconds = -2;  // show the new count at once
  showStatus();
  const std::size_t next = gate.siblingIndex() + 1;
  if (next < CheckPoints->childCount()) CheckPoints->child(next)->setActive(true);
}

void CP::update() {
  showStatus();
  if (timeLimit <= 0.f || timeUp || world().time().timeSinceLevelLoad < timeLimit) return;
  // Set before the call, so the player is told once and not on every later frame.
  timeUp = true;
  if (Player* bus = world().findComponent<Player>()) bus->TimeUp();
}

void CP::CheckPointLogic() {
  if (CheckPoints->childCount() == 0) {
    FinishiParking->setActive(true);
    return;
  }
  engine::log::debug("chalooo");
  CheckPoints->child(0)->setActive(true);
}

namespace {
void describe(engine::TypeBuilder<CP>& t) {
  t.field("totalCP", &CP::totalCP)
      .field("CheckPoints", &CP::CheckPoints)
      .field("FinishiParking", &CP::FinishiParking)
      .field("timeLimit", &CP::timeLimit)
      .method("CheckPointLogic", &CP::CheckPointLogic);
}
}  // namespace
void registerCP(engine::TypeRegistry& registry) { engine::registerComponent<CP>(registry, "CP", describe); }

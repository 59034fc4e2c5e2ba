/*
 * Turns pointer events into holds, clicks and an eased pressed look. Pointer ids enter m_holders
 * in pointerDown and leave through pointerUp, pointerCancel or dropHolds. The hold runs from the
 * first id in to the last one out, and those two moments stamp the press and release frames.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/UiTypes.h"

namespace engine {

void Button::setInteractable(bool interactable) {
  if (m_interactable == interactable) return;
  m_interactable = interactable;
  lookChanged();
  if (!interactable) dropHolds();
}

void Button::runClickHandlers() { m_onClick.invoke(world()); }

bool Button::pressedThisFrame() const { return m_pressFrame == world().time().frameCount; }
bool Button::releasedThisFrame() const { return m_releaseFrame == world().time().frameCount; }

glm::vec4 Button::tint() const {
  if (!m_interactable) return kDisabledTint;
  return glm::mix(glm::vec4(1.f), kPressedTint, m_press);
}

bool Button::pointerDown(int pointerId) {
  if (!m_interactable || !isActiveAndEnabled()) return false;
  if (std::find(m_holders.begin(), m_holders.end(), pointerId) != m_holders.end()) return true;
  // A second finger joins the running hold, so the start time and press frame stay those of the
  // first.
  if (m_holders.empty()) {
    m_heldSince = world().time().time;
    m_pressFrame = world().time().frameCount;
  }
  m_holders.push_back(pointerId);
  return true;
}

void Button::pointerUp(int pointerId, bool overButton) {
  auto it = std::find(m_holders.begin(), m_holders.end(), pointerId);
  // A pointer whose hold was already dropped, say by setInteractable(false), ends here and makes
  // no click.
  if (it == m_holders.end()) return;
  m_holders.erase(it);
  if (m_holders.empty()) m_releaseFrame = world().time().frameCount;
  if (!overButton || !m_interactable) return;
  if (m_clickSound)
    if (auto* audio = world().system<AudioSystem>())
      audio->playOneShot(*m_clickSound, 1.f, object().path(), world().time().time);
  // The handlers run last, when the holder list and release frame are already up to date.
  runClickHandlers();
}

void Button::pointerCancel(int pointerId) {
  auto it = std::find(m_holders.begin(), m_holders.end(), pointerId);
  if (it == m_holders.end()) return;
  m_holders.erase(it);
  if (m_holders.empty()) m_releaseFrame = world().time().frameCount;
}

void Button::dropHolds() {
  if (m_holders.empty()) return;
  m_holders.clear();
  m_releaseFrame = world().time().frameCount;
}

void Button::animate(float dt) {
  // Quick to go down, a little slower to come back, like a real key.
  float target = isHeld() ? 1.f : 0.f;
  float rate = isHeld() ? 18.f : 10.f;
  // Covers a share of the remaining way: at 1/60 s going down, 18/60 = 0.3 of it. The cap at 1
  // stops a long frame from overshooting.
  float press = m_press + (target - m_press) * std::min(1.f, rate * dt);
  if (std::abs(target - press) < 0.01f) press = target;
  setLook(m_press, press);
}

void Button::onDisable() {
  dropHolds();
  setLook(m_press, 0.f);
}

void Button::describe(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::m_interactable);
  t.field("onClick", &Button::m_onClick);
  t.field("clickSound", &Button::m_clickSound);
}

}  // namespace engine

void engine::registerButton(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::Button>(registry, "Button", engine::Button::describe);
}

/*
 * Turns device events into held state and one-frame edges for keys and pointers, and keeps the
 * last value set for each axis. A repeated down gives no second edge, because an edge is recorded
 * only when the held state changes. endFrame() drops the edges and keeps what is held, so it must
 * run after the frame has read them.
 */
#include "platform/engine/Input.h"

#include <algorithm>

namespace engine {

void Input::setKey(std::string_view name, bool down) {
  std::string k(name);
  if (down) {
    // A key pressed and released within one frame ends up in both edge sets but is no longer held.
    if (m_held.insert(k).second) m_pressed.insert(std::move(k));
  } else if (auto it = m_held.find(k); it != m_held.end()) {
    m_held.erase(it);
    m_released.insert(std::move(k));
  }
}

float Input::axis(std::string_view name) const {
  if (m_axes.empty()) return 0.f;
  auto it = m_axes.find(name);
  return it == m_axes.end() ? 0.f : it->second;
}

void Input::setAxis(std::string_view name, float value) {
  auto it = m_axes.find(name);
  if (it == m_axes.end()) {
    m_axes.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

void Input::pointerDown(int id, glm::vec2 position) {
  for (auto& p : m_pointers)
    if (p.id == id) {
      p.position = position;
      if (!p.down) p.pressed = true;
      p.down = true;
      return;
    }
  m_pointers.push_back(Pointer{id, position, true, true, false});
}

void Input::pointerMove(int id, glm::vec2 position) {
  for (auto& p : m_pointers)
    if (p.id == id) {
      p.position = position;
      return;
    }
  // A mouse that moves without a button held is still tracked (hover).
  m_pointers.push_back(Pointer{id, position, false, false, false});
}

void Input::pointerUp(int id, glm::vec2 position) {
  for (auto& p : m_pointers)
    if (p.id == id) {
      p.position = position;
      if (p.down) p.released = true;
      p.down = false;
      return;
    }
}

void Input::endFrame() {
  m_pressed.clear();
  m_released.clear();
  for (auto& p : m_pointers) p.pressed = false;
  // Forget touches that have ended; keep the mouse for its position.
  std::erase_if(m_pointers, [](const Pointer& p) {
    // The released flags are cleared only after this pass, as they pick out the touches to drop.
    bool gone = p.released && p.id != 0;
    return gone;
  });
  for (auto& p : m_pointers) p.released = false;
}

}  // namespace engine

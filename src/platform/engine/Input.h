#pragma once
// The input state of one frame. The app fills it from SDL before each frame
// (scripts and the autopilot write to it the same way); the World clears the
// per-frame edges at the end of the frame.
//
// Keys are named as SDL names scancodes, lower case: "x", "space", "left",
// "w", "escape". Pointer positions are window pixels, origin top left.

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

struct Pointer {
  int id = 0;  // 0 is the mouse; touches have their finger ids + 1
  glm::vec2 position{0.f};
  bool down = false;      // held this frame
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
};

class Input {
 public:
  bool key(std::string_view name) const { return m_held.count(std::string(name)) > 0; }
  bool keyDown(std::string_view name) const { return m_pressed.count(std::string(name)) > 0; }
  bool keyUp(std::string_view name) const { return m_released.count(std::string(name)) > 0; }
  void setKey(std::string_view name, bool down);

  // Game controller and other analogue inputs, -1..1: "steer", "gas", "brake".
  float axis(std::string_view name) const;
  void setAxis(std::string_view name, float value) { m_axes[std::string(name)] = value; }

  const std::vector<Pointer>& pointers() const { return m_pointers; }
  void pointerDown(int id, glm::vec2 position);
  void pointerMove(int id, glm::vec2 position);
  void pointerUp(int id, glm::vec2 position);

  // Drops every key and analogue value of this frame, as if none were
  // touched (a full-screen ad takes them). A key still held counts again
  // once it is pressed again.
  void dropKeys();

  // Called by the World at the end of each frame.
  void endFrame();

 private:
  std::unordered_set<std::string> m_held, m_pressed, m_released;
  std::unordered_map<std::string, float> m_axes;
  std::vector<Pointer> m_pointers;
};

}  // namespace engine

#pragma once
// The raw input of one frame: which keys, buttons and axes a device reports.
// The app fills it from SDL before each frame (scripts write to it the same
// way); the World reads it into its InputMap, which is what the game asks,
// and clears the per-frame edges at the end of the frame.
//
// Keys are named as SDL names scancodes, lower case: "x", "space", "left".
// A game controller's buttons are keys "pad " + SDL's button name ("pad a",
// "pad start"), its sticks and triggers axes "pad " + SDL's axis name
// ("pad leftx" -1..1, "pad righttrigger" 0..1); a tilt sensor is the axis
// kTiltAxis. Pointer positions are window pixels, origin top left.

#include <functional>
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
  // Lookups by string_view without making a string (names over 15 letters would allocate).
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;
  // The action map asks for every bound name each frame, and few keys are
  // down at once: comparing a handful of names costs less than hashing one.
  static bool holds(const NameSet& set, std::string_view name) {
    if (set.size() > 4) return set.find(name) != set.end();
    for (const std::string& k : set)
      if (k == name) return true;
    return false;
  }

 public:
  bool key(std::string_view name) const { return holds(m_held, name); }
  bool keyDown(std::string_view name) const { return holds(m_pressed, name); }
  void setKey(std::string_view name, bool down);
  // The keys that went down this frame.
  const NameSet& keysPressed() const { return m_pressed; }

  static constexpr const char* kPadPrefix = "pad ";
  static constexpr const char* kTiltAxis = "tilt";
  // Analogue inputs: sticks -1..1, triggers 0..1.
  float axis(std::string_view name) const;
  void setAxis(std::string_view name, float value);
  const std::unordered_map<std::string, float, NameHash, std::equal_to<>>& axes() const { return m_axes; }

  const std::vector<Pointer>& pointers() const { return m_pointers; }
  void pointerDown(int id, glm::vec2 position);
  void pointerMove(int id, glm::vec2 position);
  void pointerUp(int id, glm::vec2 position);

  // Called by the World at the end of each frame.
  void endFrame();

 private:
  NameSet m_held, m_pressed, m_released;
  std::unordered_map<std::string, float, NameHash, std::equal_to<>> m_axes;
  std::vector<Pointer> m_pointers;
};

}  // namespace engine

#pragma once
// SDL events into the engine's input state: keys by lower-case scancode name,
// the left mouse button as pointer 0, touch fingers as pointers 1, 2, ... in
// window pixels, and game controller axes and buttons. Kept apart from the
// window so it can be fed made-up events in tests.
//
// Game controller: buttons are keys named "pad " and SDL's button name
// ("pad a", "pad start", "pad dpleft"), sticks and triggers axes named the
// same way ("pad leftx", -1..1 with a dead zone; "pad righttrigger", 0..1).
// What they mean is the action map's business (engine::InputMap).

#include <SDL.h>

#include <glm/glm.hpp>
#include <map>

namespace engine {
class Input;
}

namespace app {

class InputTranslator {
 public:
  static constexpr float kStickDeadZone = 0.15f;

  // windowSize turns SDL's 0..1 touch positions into pixels.
  void handle(const SDL_Event& event, engine::Input& input, glm::ivec2 windowSize);
  // -32768..32767 to -1..1 (sticks, with the dead zone) or 0..1 (triggers).
  static float stick(Sint16 value);
  static float trigger(Sint16 value);
  // Every controller axis back to rest (a pulled controller leaves nothing held).
  void releaseController(engine::Input& input);

 private:
  int pointerFor(SDL_FingerID finger, bool pressing);
  void handleFinger(const SDL_Event& event, engine::Input& input, glm::vec2 size);
  std::map<SDL_FingerID, int> m_fingers;
};

}  // namespace app

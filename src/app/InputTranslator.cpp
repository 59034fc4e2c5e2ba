/*
 * Turns SDL events into calls on engine::Input, one event at a time. handle() sorts them by kind:
 * keys and pad buttons become named on/off keys, pad axes become scaled named values, the mouse
 * drives pointer 0, and touches go on to handleFinger(). The only state kept between events is
 * m_fingers, which ties an SDL finger to a pointer id from touch down to touch up, so that a
 * finger's moves and release reach the pointer its press began.
 */
#include "app/InputTranslator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/engine/Input.h"

namespace app {
namespace {

// Null becomes an empty string. The cast to unsigned char is needed because std::tolower is
// undefined for negative char values.
std::string lower(const char* s) {
  std::string out = s != nullptr ? s : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The range beyond the dead zone is stretched back to 0..1, so the value grows from 0 at the
// zone's edge instead of jumping to 0.15. For example 16384 is about 0.5, which gives (0.5 - 0.15)
// / 0.85, or about 0.41. The clamp is for -32768, which would fall just below -1.
float InputTranslator::stick(Sint16 value) {
  float v = std::clamp(static_cast<float>(value) / 32767.f, -1.f, 1.f);
  float a = std::fabs(v);
  if (a < kStickDeadZone) return 0.f;
  return std::copysign((a - kStickDeadZone) / (1.f - kStickDeadZone), v);
}

float InputTranslator::trigger(Sint16 value) {
  return std::clamp(static_cast<float>(value) / 32767.f, 0.f, 1.f);
}

// Only a press may claim an id. A move or release of a finger that is not in the map gives -1,
// which handleFinger() drops.
int InputTranslator::pointerFor(SDL_FingerID finger, bool pressing) {
  auto it = m_fingers.find(finger);
  if (it != m_fingers.end()) return it->second;
  if (!pressing) return -1;
  // The lowest id no finger holds, so ids stay small and are reused.
  auto taken = [this](int id) {
    return std::any_of(m_fingers.begin(), m_fingers.end(), [id](const auto& f) { return f.second == id; });
  };
  // Starts at 1 because 0 is the mouse. With fingers holding 1 and 3, a new one gets 2.
  int id = 1;
  while (taken(id)) ++id;
  m_fingers[finger] = id;
  return id;
}

void InputTranslator::releaseController(engine::Input& input) {
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
    if (const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a)))
      input.setAxis(engine::Input::kPadPrefix + lower(name), 0.f);
}

void InputTranslator::handleFinger(const SDL_Event& e, engine::Input& input, glm::vec2 size) {
  switch (e.type) {
    case SDL_FINGERDOWN: {
      int id = pointerFor(e.tfinger.fingerId, true);
      input.pointerDown(id, glm::vec2(e.tfinger.x, e.tfinger.y) * size);
      break;
    }
    case SDL_FINGERMOTION: {
      int id = pointerFor(e.tfinger.fingerId, false);
      if (id > 0) input.pointerMove(id, glm::vec2(e.tfinger.x, e.tfinger.y) * size);
      break;
    }
    case SDL_FINGERUP: {
      int id = pointerFor(e.tfinger.fingerId, false);
      if (id > 0) input.pointerUp(id, glm::vec2(e.tfinger.x, e.tfinger.y) * size);
      // Frees the id for a later touch. It must follow pointerFor(), which finds the id through
      // this entry.
      m_fingers.erase(e.tfinger.fingerId);
      break;
    }
    default:
      break;
  }
}

void InputTranslator::handle(const SDL_Event& e, engine::Input& input, glm::ivec2 windowSize) {
  glm::vec2 size(windowSize);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key makes SDL send further key downs marked as repeats; only the first one is a
      // press.
      if (e.key.repeat != 0) break;
      std::string name = lower(SDL_GetScancodeName(e.key.keysym.scancode));
      if (!name.empty()) input.setKey(name, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Each touch arrives twice: as finger events and as made-up mouse
      // events (the browser's touches, a desktop's touch screen). The finger
      // events carry it, so that two fingers are two pointers.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        input.pointerDown(0, {float(e.button.x), float(e.button.y)});
      else
        input.pointerUp(0, {float(e.button.x), float(e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      input.pointerMove(0, {float(e.motion.x), float(e.motion.y)});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      // And the other way round, where SDL is asked to: the mouse made into
      // a finger is a copy of pointer 0.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      handleFinger(e, input, size);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      const auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
      const char* name = SDL_GameControllerGetStringForAxis(axis);
      if (name == nullptr) break;
      const bool isTrigger =
          axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      input.setAxis(engine::Input::kPadPrefix + lower(name),
                    isTrigger ? trigger(e.caxis.value) : stick(e.caxis.value));
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* b =
          SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
      if (b != nullptr)
        input.setKey(engine::Input::kPadPrefix + lower(b), e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    default:
      break;
  }
}

}  // namespace app

/*
 * Converts input sources to integers and back through SDL's name tables. code() chooses a number
 * range by the kind of source; source() tests those ranges from the highest down and rebuilds the
 * name with its direction or Shift flag. What cannot be converted gives 0 one way and nullopt the
 * other.
 */
#include "platform/input/InputCodes.h"

#include <SDL.h>

#include <cctype>
#include <string>

namespace engine::input_codes {

namespace {

std::string lower(const char* s) {
  std::string out = s != nullptr ? s : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Accepts the lower-case spelling alone: "a" passes, while "A" finds the same key but fails the
// comparison.
SDL_Scancode scancodeOf(const std::string& name) {
  SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  // SDL reads names without regard to case; ours are its names, lower case.
  if (sc == SDL_SCANCODE_UNKNOWN || lower(SDL_GetScancodeName(sc)) != name) return SDL_SCANCODE_UNKNOWN;
  return sc;
}

}  // namespace

// Zero is free to mean unknown, as SDL's unknown scancode is 0 and the pad ranges start far above
// it.
bool exists(const InputSource& s) { return code(s) != 0; }

int code(const InputSource& s) {
  switch (s.kind) {
    case InputSource::Kind::Key: {
      SDL_Scancode sc = scancodeOf(s.name);
      if (sc == SDL_SCANCODE_UNKNOWN) return 0;
      return static_cast<int>(sc) + (s.shift ? kShift : 0);
    }
    case InputSource::Kind::PadButton: {
      SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(s.name.c_str());
      if (b == SDL_CONTROLLER_BUTTON_INVALID) return 0;
      return kPadButton + static_cast<int>(b);
    }
    case InputSource::Kind::PadAxis: {
      SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(s.name.c_str());
      if (a == SDL_CONTROLLER_AXIS_INVALID || s.direction == 0) return 0;
      // Two numbers per axis: axis 1 gives kPadAxis + 2 for its negative half and kPadAxis + 3 for
      // its positive one. A direction of 0 names neither half and was refused above.
      return kPadAxis + 2 * static_cast<int>(a) + (s.direction > 0 ? 1 : 0);
    }
    case InputSource::Kind::None:
      break;
  }
  return 0;
}

std::optional<InputSource> source(int code) {
  InputSource s;
  if (code >= kPadAxis) {
    const int n = code - kPadAxis;
    const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(n / 2));
    if (n / 2 >= SDL_CONTROLLER_AXIS_MAX || name == nullptr) return std::nullopt;
    s.kind = InputSource::Kind::PadAxis;
    s.name = name;
    s.direction = n % 2 == 1 ? 1 : -1;
  } else if (code >= kPadButton) {
    const int n = code - kPadButton;
    if (n >= SDL_CONTROLLER_BUTTON_MAX) return std::nullopt;
    const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(n));
    if (name == nullptr) return std::nullopt;
    s.kind = InputSource::Kind::PadButton;
    s.name = name;
  } else if (code > 0) {
    const int sc = code & (kShift - 1);
    // Just the low 16 bits and the Shift bit may be set: 65540 is Shift with scancode 4, while
    // 131076 carries a stray bit and is refused.
    if ((code & ~(kShift | (kShift - 1))) != 0 || sc >= SDL_NUM_SCANCODES) return std::nullopt;
    std::string name = lower(SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)));
    if (name.empty()) return std::nullopt;
    s.kind = InputSource::Kind::Key;
    s.name = std::move(name);
    s.shift = (code & kShift) != 0;
  } else {
    return std::nullopt;
  }
  // A round trip through the text form keeps only what the map can bind.
  if (auto parsed = InputSource::parse(s.text()); !parsed || !(*parsed == s)) return std::nullopt;
  return s;
}

}  // namespace engine::input_codes

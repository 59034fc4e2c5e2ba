#pragma once
// Input sources as whole numbers for the store, and whether a source names a
// real key, button or axis, by the device library's own tables (SDL's
// scancodes and game-controller names). Kept out of the engine's InputMap so
// the map itself needs no device library.
//
// A code is 0 for nothing; keys are their scancode (with Shift: + kShift),
// pad buttons kPadButton + SDL's button number, stick and trigger halves
// kPadAxis + 2 × SDL's axis number (+ 1 for the positive half). SDL keeps
// these numbers across versions, so a stored binding keeps its meaning.

#include <optional>

#include "platform/engine/InputMap.h"

namespace engine::input_codes {

inline constexpr int kShift = 1 << 16;
inline constexpr int kPadButton = 1 << 20;
inline constexpr int kPadAxis = 2 << 20;

// Whether the source names a key, button or axis the device library knows.
bool exists(const InputSource& source);
// 0 when the source names nothing known.
int code(const InputSource& source);
// Nothing for 0 and for a number that names no key, button or axis.
std::optional<InputSource> source(int code);

}  // namespace engine::input_codes

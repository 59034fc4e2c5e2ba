#pragma once
// std::from_chars for floating-point numbers on every standard library: GCC's
// has it, while libc++ 14 (the browser build's) has it for integers only.
// engine::fromChars reads the same texts the same way where both exist:
// an optional '-', digits with an optional point and exponent, or inf and
// nan; no leading blanks, no '+', no hexadecimal.

#include <charconv>

namespace engine {

// The library's own where it has one, else fromCharsPortable.
std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);

// The fallback, built on every target so the desktop's tests hold it to the library's answers.
std::from_chars_result fromCharsPortable(const char* first, const char* last, double& value);
std::from_chars_result fromCharsPortable(const char* first, const char* last, float& value);

}  // namespace engine

/*
 * Reads a float or double from a character range and answers in the manner of std::from_chars.
 * fromChars goes straight to the library where its feature macro reports floating-point support,
 * and to fromCharsPortable elsewhere. Both portable overloads share one template, which screens
 * the start of the text, parses a terminated copy with strtod or strtof, and maps the place where
 * parsing stopped back into the caller's range.
 */
#include "platform/engine/NumberText.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

// strtod's grammar is wider than from_chars's: it skips blanks and takes '+'
// and "0x". Those are cut off here; the rest of the two grammars agree.
template <class T, class Parse>
std::from_chars_result portable(const char* first, const char* last, T& value, Parse parse) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last) return {first, std::errc::invalid_argument};
  const unsigned char c = static_cast<unsigned char>(*p);
  if (!std::isdigit(c) && c != '.' && std::tolower(c) != 'i' && std::tolower(c) != 'n')
    return {first, std::errc::invalid_argument};
  std::string text(first, last);  // strtod reads up to a terminating zero
  // "0x1F" is cut to "0" and "-0x1F" to "-0", so the parse gives zero and stops in front of the x.
  if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    text.resize(static_cast<std::size_t>(p - first) + 1);  // from_chars stops after the 0
  // strtod sets errno on a range error but does not clear it on success, so an older ERANGE would
  // be taken for this number's.
  errno = 0;
  char* end = nullptr;
  const T v = parse(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  // end points into the copy, so only its offset carries over: "12.5abc" stops at first + 4.
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  value = v;
  return {stop, std::errc()};
}

}  // namespace

std::from_chars_result fromCharsPortable(const char* first, const char* last, double& value) {
  return portable(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}

std::from_chars_result fromCharsPortable(const char* first, const char* last, float& value) {
  return portable(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
std::from_chars_result fromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
#else
std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  return fromCharsPortable(first, last, value);
}
std::from_chars_result fromChars(const char* first, const char* last, float& value) {
  return fromCharsPortable(first, last, value);
}
#endif

}  // namespace engine

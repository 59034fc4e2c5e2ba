#pragma once
// Readable, stable names for parameterised cases, from a text the case
// already carries (a message, a field): letters and digits only, each word
// capitalised ("EventProbe has no method 'Nope'" -> "EventProbeHasNoMethodNope"),
// cut at 60 characters. The index is added, so two cases never share a name.

#include <cctype>
#include <string>
#include <string_view>

namespace testnames {

inline std::string readable(std::string_view text, std::size_t index) {
  std::string out;
  bool wordStart = true;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (!std::isalnum(c)) {
      wordStart = true;
      continue;
    }
    if (out.size() >= 60) break;
    out.push_back(wordStart ? static_cast<char>(std::toupper(c)) : static_cast<char>(c));
    wordStart = false;
  }
  if (out.empty()) out = "Case";
  return std::to_string(index) + "_" + out;
}

}  // namespace testnames

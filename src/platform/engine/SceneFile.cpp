/*
 * Loads data files in two steps, raw bytes first and then JSON, and checks the asset paths found
 * in such files. Failures of either step leave as a DataError that starts with the file's name, so
 * callers need not know the JSON library's exceptions.
 */
#include "platform/engine/SceneFile.h"

#include <fstream>
#include <sstream>

#include "platform/engine/Fields.h"

namespace engine {

std::string SceneFile::read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(file.string() + ": cannot open the file");
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw DataError(file.string() + ": cannot read the file");
  return s.str();
}

namespace {
// A type of its own, so that parse can tell the depth limit from the library's errors.
struct DepthExceeded {
  std::size_t depth;
};

std::string lineAndColumn(const std::string& text, std::size_t offset) {
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}
}  // namespace

nlohmann::json SceneFile::parse(const std::string& text, const std::string& fileLabel) {
  try {
    return nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
      // Throwing stops the parse at once, whereas returning false would only drop the value and
      // read on.
      if (depth > kMaxDepth) throw DepthExceeded{static_cast<std::size_t>(depth)};
      return true;
    });
  } catch (const DepthExceeded&) {
    throw DataError(fileLabel + ": $: nesting deeper than " + std::to_string(kMaxDepth) + " levels");
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line ..."
    auto colon = what.find("] ");
    // Cuts the library's bracketed tag, leaving the readable part.
    if (colon != std::string::npos) what = what.substr(colon + 2);
    // The library counts bytes from one, so byte 3 is offset 2; zero is kept from wrapping round.
    throw DataError(fileLabel + ": $: malformed JSON (" + lineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1) +
                    "): " + what);
  } catch (const nlohmann::json::exception& e) {
    // Numbers too large for a double, and the like.
    std::string what = e.what();
    auto colon = what.find("] ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    throw DataError(fileLabel + ": $: bad JSON value: " + what);
  }
}

bool SceneFile::safeAssetPath(const std::string& path) {
  if (path.empty()) return false;
  std::filesystem::path p(path);
  // On Windows "C:x" has a root name yet is not absolute, so each form is tested.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Compares whole parts: "a..b" passes, while "a/../b" is refused even though it would stay
  // inside.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace engine

#pragma once
// Reading scene, template and data files: text from disk, then JSON with a
// nesting limit. Errors are DataErrors naming the file and where in it.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class SceneFile {
 public:
  static constexpr int kMaxDepth = 64;
  // Throws DataError when the file cannot be read.
  static std::string read(const std::filesystem::path& file);
  // Throws DataError on malformed JSON (with line and column) or nesting
  // deeper than kMaxDepth.
  static nlohmann::json parse(const std::string& text, const std::string& fileLabel);
  // Asset paths in data files stay inside the asset folder: relative, no "..".
  static bool safeAssetPath(const std::string& path);
};

}  // namespace engine

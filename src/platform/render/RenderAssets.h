#pragma once
// Where the renderer's assets live, and the caches of named assets.
//
// Shaders are read from <root>/shaders/<name>.glsl, materials from
// <root>/materials/<name>.json and textures from <root>/textures/<name>.png,
// trying each root in order. The roots default to the source tree's assets
// folder; the app sets the World's asset root here at start-up, tests put
// their fixture folder first. Named assets are loaded once and shared for
// the life of the process (a material changed by the paint shop stays
// changed in the next scene).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RenderAssets {
 public:
  static const std::filesystem::path& root();  // the first root
  static const std::vector<std::filesystem::path>& roots();
  // Both also drop every cached asset, so the next lookup reads the new folders.
  static void setRoot(std::filesystem::path root);
  static void setRoots(std::vector<std::filesystem::path> roots);
  // Forget the cached shaders, materials, textures and render textures.
  // Objects that still hold them keep theirs.
  static void clearCaches();

  // The first existing <root>/<folder>/<name><extension> (the extension is
  // added when the name has none); else that path under the first root.
  // Nothing when the name could leave the folder ("..", absolute, empty).
  static std::optional<std::filesystem::path> file(std::string_view folder, std::string_view name,
                                                   std::string_view extension);
  // The whole file, or nothing when it cannot be read.
  static std::optional<std::string> readText(const std::filesystem::path& file);
  // The path as log lines show it ("assets/materials/red.json").
  static std::string label(const std::filesystem::path& file);
};

}  // namespace engine

/*
 * Turns asset names into file paths by searching an ordered list of root folders, and reads files
 * whole as bytes. The list is one function-local static behind every lookup. Replacing it also
 * empties the four asset caches, so a name cached from an old root is looked up again.
 */
#include "platform/render/RenderAssets.h"

#include <fstream>
#include <iterator>

#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace engine {

namespace {
std::vector<std::filesystem::path>& rootList() {
  static std::vector<std::filesystem::path> roots{std::filesystem::path(BUSGAME_SOURCE_DIR) / "assets"};
  return roots;
}
}  // namespace

const std::filesystem::path& RenderAssets::root() { return rootList().front(); }

const std::vector<std::filesystem::path>& RenderAssets::roots() { return rootList(); }

void RenderAssets::setRoot(std::filesystem::path root) { setRoots({std::move(root)}); }

void RenderAssets::setRoots(std::vector<std::filesystem::path> roots) {
  // root() calls front(), so the list must hold at least one folder.
  if (roots.empty()) roots.push_back(std::filesystem::path(BUSGAME_SOURCE_DIR) / "assets");
  rootList() = std::move(roots);
  clearCaches();
}

void RenderAssets::clearCaches() {
  Material::clearCache();
  Shader::clearCache();
  Texture::clearCache();
  RenderTexture::clearCache();
}

std::optional<std::filesystem::path> RenderAssets::file(std::string_view folder, std::string_view name,
                                                        std::string_view extension) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return std::nullopt;
  std::filesystem::path relative(name);
  for (const auto& part : relative)
    if (part == "..") return std::nullopt;
  std::string fileName(name);
  // "red" with ".json" becomes "red.json"; "bus.v2" already counts as having an extension and
  // stays as it is.
  if (relative.extension().empty()) fileName += extension;
  // With an error code, is_regular_file returns false for a path it cannot query instead of
  // throwing, and the search goes on.
  std::error_code ec;
  for (const auto& r : rootList()) {
    auto candidate = r / folder / fileName;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return root() / folder / fileName;
}

std::optional<std::string> RenderAssets::readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

std::string RenderAssets::label(const std::filesystem::path& file) {
  for (const auto& r : rootList()) {
    std::filesystem::path base = r.lexically_normal();
    // A root written as "assets/" has an empty last part, which would drop the folder name from
    // the label.
    if (base.filename().empty()) base = base.parent_path();
    auto relative = file.lexically_normal().lexically_relative(base);
    if (!relative.empty() && *relative.begin() != "..") return (base.filename() / relative).string();
  }
  return file.string();
}

}  // namespace engine

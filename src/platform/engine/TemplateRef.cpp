/*
 * Checks a template path when scene data is read, but leaves loading to the World on each get().
 * The place noted by load() travels with the reference, so a late failure can still point back to
 * it.
 */
#include "platform/engine/TemplateRef.h"

#include <filesystem>
#include <stdexcept>

#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"

namespace engine {

TemplateRef::TemplateRef(World& world, std::string assetPath, std::string namedAt)
    : m_world(&world), m_path(std::move(assetPath)), m_namedAt(std::move(namedAt)) {}

Object& TemplateRef::get() const {
  if (m_world == nullptr || m_path.empty()) throw std::logic_error("an empty template reference was used");
  try {
    return m_world->loadTemplate(m_path);
  } catch (const DataError& e) {
    // A reference made without a place has nothing to add, so the original error goes on
    // unchanged.
    if (m_namedAt.empty()) throw;
    throw DataError(m_namedAt + ": in template '" + m_path + "': " + e.what());
  }
}

void FieldTraits<TemplateRef>::load(TemplateRef& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = TemplateRef();
    return;
  }
  if (!j.is_object() || j.size() != 1 || !j.contains("template") || !j["template"].is_string())
    ctx.fail("expected {\"template\": \"path\"} or null");
  std::string path = j["template"].get<std::string>();
  ctx.push("template");
  if (!SceneFile::safeAssetPath(path))
    ctx.fail("'" + path + "': a template path must be relative to the assets folder, without '..'");
  // With the error code, a filesystem error gives false instead of throwing, and is reported as a
  // missing file.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ctx.world().assetPath(path), ec))
    ctx.fail("no template file '" + path + "' in the assets folder");
  // Taken before pop(), while the path still includes the "template" key.
  std::string namedAt = ctx.file() + ": " + ctx.jsonPath();
  ctx.pop();
  out = TemplateRef(ctx.world(), std::move(path), std::move(namedAt));
}

}  // namespace engine

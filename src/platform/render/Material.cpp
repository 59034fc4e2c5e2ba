/*
 * Holds a material's properties in a short list searched by integer id, beside two process-wide
 * tables: one maps property names to ids, the other shares named materials. Setters go through
 * slot, which adds a missing property, while getters fall back to a default and add nothing to the
 * material. Access by name first goes through propertyToId, so even reading an unknown name
 * registers it for good.
 */
#include "platform/render/Material.h"

#include <deque>
#include <map>
#include <unordered_map>

#include "platform/render/MaterialLoader.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace engine {

namespace {

// is_transparent, together with std::equal_to<>, lets ids be searched by string_view without
// building a string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Ids stay valid for the life of the process; names are never removed.
struct PropertyNames {
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
  // A deque does not move its elements when it grows at the end, so references returned by
  // propertyName stay valid; a vector would break them.
  std::deque<std::string> names;
};

PropertyNames& propertyNames() {
  static PropertyNames p;
  return p;
}

std::map<std::string, std::shared_ptr<Material>, std::less<>>& cache() {
  static std::map<std::string, std::shared_ptr<Material>, std::less<>> c;
  return c;
}

}  // namespace

int Material::propertyToId(std::string_view name) {
  auto& p = propertyNames();
  if (auto it = p.ids.find(name); it != p.ids.end()) return it->second;
  // The id is the name's index in names, so the first name gets 0 and the two containers must grow
  // together.
  int id = static_cast<int>(p.names.size());
  p.names.emplace_back(name);
  p.ids.emplace(p.names.back(), id);
  return id;
}

const std::string& Material::propertyName(int id) {
  static const std::string none;
  auto& p = propertyNames();
  if (id < 0 || static_cast<std::size_t>(id) >= p.names.size()) return none;
  return p.names[static_cast<std::size_t>(id)];
}

int Material::kColorId() {
  static const int id = propertyToId("_Color");
  return id;
}

int Material::kMainTexId() {
  static const int id = propertyToId("_MainTex");
  return id;
}

std::shared_ptr<Material> Material::findByName(const std::string& name) {
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  auto material = MaterialLoader::load(name);
  // A null result is not cached, so the next call tries the file again. A file with broken JSON
  // yields a material, which stays cached until clearCache.
  if (material) c.emplace(name, material);
  return material;
}

// Holders keep their materials; the next findByName loads a separate object.
void Material::clearCache() { cache().clear(); }

Material::Material(std::shared_ptr<Shader> shader, std::string name) : m_name(std::move(name)) {
  setShader(std::move(shader));
}

void Material::setShader(std::shared_ptr<Shader> shader) {
  m_shader = shader ? std::move(shader) : Shader::standard();
}

const Material::Property* Material::findProperty(int id) const {
  for (const auto& p : m_properties)
    if (p.id == id) return &p;
  return nullptr;
}

// The reference is good only until another property is added, since the vector may reallocate.
// Changing the type leaves the other members as they were.
Material::Property& Material::slot(int id, PropertyType type) {
  for (auto& p : m_properties)
    if (p.id == id) {
      p.type = type;
      return p;
    }
  Property& p = m_properties.emplace_back();
  p.id = id;
  p.type = type;
  return p;
}

glm::vec4 Material::getColor(int id) const {
  if (const Property* p = findProperty(id)) return p->value;
  return id == kColorId() ? glm::vec4(1.f) : glm::vec4(0.f);
}

glm::vec4 Material::getVector(int id) const {
  const Property* p = findProperty(id);
  return p ? p->value : glm::vec4(0.f);
}

float Material::getFloat(int id) const {
  const Property* p = findProperty(id);
  return p ? p->value.x : 0.f;
}

std::shared_ptr<Texture> Material::getTexture(int id) const {
  const Property* p = findProperty(id);
  return p ? p->texture : nullptr;
}

glm::vec2 Material::getTextureOffset(int id) const {
  const Property* p = findProperty(id);
  return p ? p->offset : glm::vec2(0.f);
}

glm::vec2 Material::getTextureScale(int id) const {
  const Property* p = findProperty(id);
  return p ? p->scale : glm::vec2(1.f);
}

int Material::renderQueue() const {
  // Negative means unset, so an explicit queue of 0 is kept.
  if (m_queue >= 0) return m_queue;
  return m_blend == BlendMode::Opaque ? kOpaqueQueue : kTransparentQueue;
}

}  // namespace engine

#pragma once
// Materials: a shader plus named properties (colours, floats, vectors and
// textures with a per-texture scale and offset), and how the surface blends.
//
// Named materials come from materials/<name>.json (see MaterialLoader.h) and
// are shared: every renderer and every scene that names "bus_yellow" sees
// the same object, so changing it changes them all. A renderer's own copy
// (Renderer::material()) or `std::make_shared<Material>(other)` gives an
// independent one.
//
// Property names are the shader's uniform names: "_Color" is the main
// colour, "_EmissionColor" the emission, "_MainTex" the main texture.
// Reading a property the material does not have gives zero (white for
// "_Color", scale 1 and offset 0 for textures), which is also what draws.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/GpuContext.h"

namespace engine {

class Shader;
class Texture;

class Material {
 public:
  static constexpr const char* kAssetKind = "material";
  static constexpr int kOpaqueQueue = 2000;
  static constexpr int kTransparentQueue = 3000;  // queues from 2500 up draw after opaque, far to near

  enum class PropertyType { Color, Vector, Float, Texture };
  struct Property {
    int id = -1;
    PropertyType type = PropertyType::Float;
    glm::vec4 value{0.f};
    std::shared_ptr<Texture> texture;  // null draws white
    glm::vec2 scale{1.f};
    glm::vec2 offset{0.f};
  };

  // The shared material of that name, loaded on first use; null when there
  // is no such file (bad values in the file are logged and skipped).
  static std::shared_ptr<Material> findByName(const std::string& name);
  static void clearCache();

  // Property names map to small ids once; the id overloads skip the lookup.
  static int propertyToId(std::string_view name);
  static const std::string& propertyName(int id);

  // A null shader means the standard lit shader.
  explicit Material(std::shared_ptr<Shader> shader = nullptr, std::string name = {});
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }
  // Object flags of a material made in code: hidden from tools, never saved,
  // kept when unused assets are cleared. The renderer ignores them.
  enum HideFlags {
    kHideInHierarchy = 1,
    kDontSaveInEditor = 4,
    kNotEditable = 8,
    kDontSaveInBuild = 16,
    kDontUnloadUnusedAsset = 32,
    kHideAndDontSave = 61
  };
  int hideFlags() const { return m_hideFlags; }
  void setHideFlags(int flags) { m_hideFlags = flags; }
  const std::shared_ptr<Shader>& shader() const { return m_shader; }
  void setShader(std::shared_ptr<Shader> shader);

  // "_Color"
  glm::vec4 color() const { return getColor(kColorId()); }
  void setColor(const glm::vec4& c) { setColor(kColorId(), c); }
  // "_MainTex"
  std::shared_ptr<Texture> mainTexture() const { return getTexture(kMainTexId()); }
  void setMainTexture(std::shared_ptr<Texture> t) { setTexture(kMainTexId(), std::move(t)); }

  bool hasProperty(std::string_view name) const { return findProperty(propertyToId(name)) != nullptr; }

  void setColor(std::string_view name, const glm::vec4& c) { setColor(propertyToId(name), c); }
  glm::vec4 getColor(std::string_view name) const { return getColor(propertyToId(name)); }
  void setVector(std::string_view name, const glm::vec4& v) { setVector(propertyToId(name), v); }
  glm::vec4 getVector(std::string_view name) const { return getVector(propertyToId(name)); }
  void setFloat(std::string_view name, float f) { setFloat(propertyToId(name), f); }
  float getFloat(std::string_view name) const { return getFloat(propertyToId(name)); }
  void setTexture(std::string_view name, std::shared_ptr<Texture> t) {
    setTexture(propertyToId(name), std::move(t));
  }
  std::shared_ptr<Texture> getTexture(std::string_view name) const { return getTexture(propertyToId(name)); }
  void setTextureOffset(std::string_view name, const glm::vec2& o) {
    setTextureOffset(propertyToId(name), o);
  }
  glm::vec2 getTextureOffset(std::string_view name) const { return getTextureOffset(propertyToId(name)); }
  void setTextureScale(std::string_view name, const glm::vec2& s) { setTextureScale(propertyToId(name), s); }
  glm::vec2 getTextureScale(std::string_view name) const { return getTextureScale(propertyToId(name)); }

  void setColor(int id, const glm::vec4& c) { slot(id, PropertyType::Color).value = c; }
  glm::vec4 getColor(int id) const;
  void setVector(int id, const glm::vec4& v) { slot(id, PropertyType::Vector).value = v; }
  glm::vec4 getVector(int id) const;
  void setFloat(int id, float f) { slot(id, PropertyType::Float).value = glm::vec4(f, 0.f, 0.f, 0.f); }
  float getFloat(int id) const;
  void setTexture(int id, std::shared_ptr<Texture> t) {
    slot(id, PropertyType::Texture).texture = std::move(t);
  }
  std::shared_ptr<Texture> getTexture(int id) const;
  void setTextureOffset(int id, const glm::vec2& o) { slot(id, PropertyType::Texture).offset = o; }
  glm::vec2 getTextureOffset(int id) const;
  void setTextureScale(int id, const glm::vec2& s) { slot(id, PropertyType::Texture).scale = s; }
  glm::vec2 getTextureScale(int id) const;

  const Property* findProperty(int id) const;
  const std::vector<Property>& properties() const { return m_properties; }

  // --- how the surface is drawn ---
  BlendMode blend() const { return m_blend; }
  void setBlend(BlendMode mode) { m_blend = mode; }
  CullMode cull() const { return m_cull; }
  void setCull(CullMode mode) { m_cull = mode; }
  // Opaque surfaces draw in queue order before transparent ones; unset, the
  // queue follows the blend mode.
  int renderQueue() const;
  void setRenderQueue(int queue) { m_queue = queue; }
  bool isTransparent() const { return renderQueue() >= 2500; }

 private:
  static int kColorId();
  static int kMainTexId();
  // The property with this id, made with this type when absent (an existing
  // one takes the new type: a property has one value).
  Property& slot(int id, PropertyType type);

  std::string m_name;
  std::shared_ptr<Shader> m_shader;
  std::vector<Property> m_properties;
  BlendMode m_blend = BlendMode::Opaque;
  CullMode m_cull = CullMode::Back;
  int m_queue = -1;
  int m_hideFlags = 0;
};

}  // namespace engine

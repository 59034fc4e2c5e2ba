#pragma once
// Builds objects from parsed scene data: a scene file's "objects", a
// template file's "object", and each object's properties, components,
// children and template overrides (see docs/levels.md). What it builds is
// not yet live: the World adds it to a scene and runs its creation steps.
// Every fault in the data is a DataError naming the file and the JSON path.
//
// Reading files, the build list, the template cache and swapping scenes
// are the World's (World.h); the JSON forms are described in docs/scenes.md.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;
class Object;
class LoadContext;

class SceneBuilder {
 public:
  explicit SceneBuilder(World& world) : m_world(world) {}

  struct BuiltScene {
    std::string name;  // the build list's name, or the file's own "name"
    std::vector<std::unique_ptr<Object>> roots;
  };
  // A scene file ({"name"?, "objects": [...]}), every reference inside it
  // resolved. `name` is kept when the scene comes from the build list
  // (buildIndex >= 0); a file loaded on its own may name itself.
  BuiltScene buildScene(const nlohmann::json& j, const std::string& label, std::string name, int buildIndex);
  // A template file ({"object": {...}}); its objects are prototypes.
  std::unique_ptr<Object> buildTemplate(const nlohmann::json& j, const std::string& assetPath);
  // One object and its subtree.
  std::unique_ptr<Object> buildObject(const nlohmann::json& j, LoadContext& ctx, Object* parent,
                                      bool prototype);

 private:
  // Scene-data keys of an object: name, tag, active, position, rotation, scale.
  static bool loadObjectProperty(Object& o, std::string_view key, const nlohmann::json& value,
                                 LoadContext& ctx);
  // "overrides" of an object made from a template.
  static void applyOverrides(Object& o, const nlohmann::json& overrides, LoadContext& ctx);
  void loadComponents(Object& o, const nlohmann::json& components, LoadContext& ctx);

  World& m_world;
};

}  // namespace engine

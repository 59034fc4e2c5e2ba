#pragma once
// Textures made in code, found by name like files:
//   "checker"        8 x 8 light and dark grey squares
//   "asphalt"        dark grey grain
//   "road_markings"  asphalt with white edge lines and a dashed centre line along v
//   "grass"          green mottle
//   "concrete"       light grey speckle with faint slab joints
//   "hex_grid"       white hexagon outlines on transparent black (screen effects)
// All tile seamlessly and are the same on every run.

#include <memory>
#include <string_view>

namespace engine {

class Texture;

class TextureGenerator {
 public:
  // A new texture for a generated name, or null.
  static std::shared_ptr<Texture> build(std::string_view name);
};

}  // namespace engine

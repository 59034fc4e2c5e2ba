#pragma once
// The game's ground and effect textures, painted by code with the texture
// generator's noise, so there are no image files to ship or lose:
//   "asphalt"        dark grey grain
//   "road_markings"  asphalt with white edge lines and a dashed centre line along v
//   "grass"          green mottle
//   "concrete"       light grey speckle with faint slab joints
//   "hex_grid"       white hexagon outlines on transparent black (screen effects)
// All tile seamlessly. Materials name them like files ("texture": "grass").

namespace content {

class GameTextures {
 public:
  // Hands every painter to engine::TextureGenerator; GameContent calls it once.
  static void registerAll();
};

}  // namespace content

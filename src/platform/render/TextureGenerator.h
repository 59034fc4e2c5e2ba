#pragma once
// Textures made in code, found by name like files. The machinery lives here:
// a table of named painters that game content fills at start-up
// (TextureGenerator::add) and the repeatable noise they paint with. Every
// painter fills a square of kSize pixels that should tile seamlessly; the
// result is the same on every run.
//
// Built in: "checker", 8 x 8 light and dark grey squares, for tests and
// for materials still waiting for their art.

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture;

class TextureGenerator {
 public:
  static constexpr int kSize = 256;
  // The colour at texture coordinates (u, v), pixel (x, y) from the bottom row.
  using Painter = std::function<glm::vec4(float u, float v, int x, int y)>;

  // Registers a painter. A name registered twice keeps the first and logs a warning.
  static void add(const std::string& name, Painter painter);
  // A new texture for a generated name, or null.
  static std::shared_ptr<Texture> build(std::string_view name);
  // Every generated name, sorted.
  static std::vector<std::string> names();

  // Repeatable hash of a cell to 0..1.
  static float hash(int x, int y, int seed);
  // Value noise on a grid of `cells` per side, wrapping at the edge.
  static float valueNoise(float u, float v, int cells, int seed);
  // Four octaves of value noise from 8 cells up, 0..1, wrapping at the edge.
  static float fractal(float u, float v, int seed);
};

}  // namespace engine

#include "content/GameTextures.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/render/TextureGenerator.h"

namespace content {

namespace {

using Gen = engine::TextureGenerator;
constexpr int kSize = Gen::kSize;

// Fine grain over faint patches; the patches stay faint so a large road
// does not look blotchy when the texture repeats.
glm::vec4 asphaltAt(float u, float v) {
  float patches = Gen::fractal(u, v, 11);
  float grain = Gen::hash(static_cast<int>(u * 256.f), static_cast<int>(v * 256.f), 5);
  float speck = grain > 0.94f ? 0.07f : 0.f;
  float g = 0.2f + 0.04f * patches + 0.05f * (grain - 0.5f) + speck;
  return {g, g, g * 1.04f, 1.f};
}

// Distance from (x, y) to the nearest hexagon edge of a grid of flat-topped
// hexagons with unit circumradius, and nothing more: enough for outlines.
float hexEdgeDistance(float x, float y) {
  const float w = std::sqrt(3.f);
  auto cellDistance = [&](float px, float py) {
    px = std::abs(px);
    py = std::abs(py);
    return std::max(px * 0.5f * w + py * 0.5f, py);
  };
  float ax = std::fmod(std::fmod(x, w) + w, w) - w * 0.5f;
  float ay = std::fmod(std::fmod(y, 3.f) + 3.f, 3.f) - 1.5f;
  float bx = std::fmod(std::fmod(x - w * 0.5f, w) + w, w) - w * 0.5f;
  float by = std::fmod(std::fmod(y - 1.5f, 3.f) + 3.f, 3.f) - 1.5f;
  float inner = std::min(cellDistance(ay, ax), cellDistance(by, bx));
  return w * 0.5f - inner;
}

glm::vec4 roadMarkings(float u, float v, int x, int y) {
  glm::vec4 c = asphaltAt(u, v);
  bool edge = (x >= 10 && x < 18) || (x >= kSize - 18 && x < kSize - 10);
  bool dash = x >= kSize / 2 - 4 && x < kSize / 2 + 4 && (y % 128) < 72;
  if (edge || dash)
    c = glm::mix(c, glm::vec4(0.92f, 0.92f, 0.88f, 1.f), 0.85f + 0.15f * Gen::fractal(u, v, 3));
  return c;
}

glm::vec4 grass(float u, float v, int, int) {
  float n = Gen::fractal(u, v, 21),
        blade = Gen::hash(static_cast<int>(u * 256.f), static_cast<int>(v * 256.f), 9);
  return glm::vec4(0.18f + 0.12f * n, 0.42f + 0.18f * n + 0.06f * blade, 0.12f + 0.05f * n, 1.f);
}

glm::vec4 concrete(float u, float v, int x, int y) {
  float n = Gen::fractal(u, v, 31), speck = Gen::hash(x, y, 7);
  float g = 0.62f + 0.1f * n + (speck > 0.97f ? -0.12f : 0.f);
  if (x % 128 < 2 || y % 128 < 2) g *= 0.82f;
  return glm::vec4(g, g, g * 0.98f, 1.f);
}

glm::vec4 hexGrid(float u, float v, int, int) {
  // Four hexagons across; the cell sizes repeat exactly across the edges.
  float d = hexEdgeDistance(u * 4.f * std::sqrt(3.f), v * 6.f);
  float a = 1.f - glm::smoothstep(0.04f, 0.1f, d);
  return glm::vec4(1.f, 1.f, 1.f, a);
}

}  // namespace

void GameTextures::registerAll() {
  Gen::add("asphalt", [](float u, float v, int, int) { return asphaltAt(u, v); });
  Gen::add("road_markings", roadMarkings);
  Gen::add("grass", grass);
  Gen::add("concrete", concrete);
  Gen::add("hex_grid", hexGrid);
}

}  // namespace content

#include "platform/render/TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace engine {

namespace {

constexpr int kSize = 256;

// Repeatable value noise on a grid of `cells` per side, wrapping at the edge.
float hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffffu) / 65535.f;
}

float valueNoise(float u, float v, int cells, int seed) {
  float x = u * float(cells), y = v * float(cells);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - float(x0), fy = y - float(y0);
  fx = fx * fx * (3.f - 2.f * fx);
  fy = fy * fy * (3.f - 2.f * fy);
  auto at = [&](int i, int j) {
    return hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
  };
  float a = glm::mix(at(x0, y0), at(x0 + 1, y0), fx);
  float b = glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
  return glm::mix(a, b, fy);
}

float fractal(float u, float v, int seed) {
  float sum = 0.f, amplitude = 0.5f;
  for (int octave = 0, cells = 8; octave < 4; ++octave, cells *= 2, amplitude *= 0.5f)
    sum += amplitude * valueNoise(u, v, cells, seed + octave);
  return sum / 0.9375f;
}

std::shared_ptr<Texture> paint(std::string name,
                               const std::function<glm::vec4(float, float, int, int)>& colour) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kSize * kSize * 4));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      glm::vec4 c = glm::clamp(colour((float(x) + 0.5f) / kSize, (float(y) + 0.5f) / kSize, x, y), 0.f, 1.f);
      std::size_t i = static_cast<std::size_t>((y * kSize + x) * 4);
      for (int k = 0; k < 4; ++k)
        px[i + std::size_t(k)] = static_cast<std::uint8_t>(std::lround(c[k] * 255.f));
    }
  return std::make_shared<Texture>(std::move(name), kSize, kSize, std::move(px));
}

// Fine grain over faint patches; the patches stay faint so a large road
// does not look blotchy when the texture repeats.
glm::vec4 asphaltAt(float u, float v) {
  float patches = fractal(u, v, 11);
  float grain = hash(static_cast<int>(u * 256.f), static_cast<int>(v * 256.f), 5);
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

}  // namespace

std::shared_ptr<Texture> TextureGenerator::build(std::string_view name) {
  if (name == "checker")
    return paint("checker", [](float, float, int x, int y) {
      bool light = ((x / 32) + (y / 32)) % 2 == 0;
      float g = light ? 0.85f : 0.55f;
      return glm::vec4(g, g, g, 1.f);
    });
  if (name == "asphalt") return paint("asphalt", [](float u, float v, int, int) { return asphaltAt(u, v); });
  if (name == "road_markings")
    return paint("road_markings", [](float u, float v, int x, int y) {
      glm::vec4 c = asphaltAt(u, v);
      bool edge = (x >= 10 && x < 18) || (x >= kSize - 18 && x < kSize - 10);
      bool dash = x >= kSize / 2 - 4 && x < kSize / 2 + 4 && (y % 128) < 72;
      if (edge || dash)
        c = glm::mix(c, glm::vec4(0.92f, 0.92f, 0.88f, 1.f), 0.85f + 0.15f * fractal(u, v, 3));
      return c;
    });
  if (name == "grass")
    return paint("grass", [](float u, float v, int, int) {
      float n = fractal(u, v, 21), blade = hash(static_cast<int>(u * 256.f), static_cast<int>(v * 256.f), 9);
      return glm::vec4(0.18f + 0.12f * n, 0.42f + 0.18f * n + 0.06f * blade, 0.12f + 0.05f * n, 1.f);
    });
  if (name == "concrete")
    return paint("concrete", [](float u, float v, int x, int y) {
      float n = fractal(u, v, 31), speck = hash(x, y, 7);
      float g = 0.62f + 0.1f * n + (speck > 0.97f ? -0.12f : 0.f);
      if (x % 128 < 2 || y % 128 < 2) g *= 0.82f;
      return glm::vec4(g, g, g * 0.98f, 1.f);
    });
  if (name == "hex_grid")
    return paint("hex_grid", [](float u, float v, int, int) {
      // Four hexagons across; the cell sizes repeat exactly across the edges.
      float d = hexEdgeDistance(u * 4.f * std::sqrt(3.f), v * 6.f);
      float a = 1.f - glm::smoothstep(0.04f, 0.1f, d);
      return glm::vec4(1.f, 1.f, 1.f, a);
    });
  return nullptr;
}

}  // namespace engine

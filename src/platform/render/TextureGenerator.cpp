/*
 * Makes textures from painter functions, each called once per pixel and registered under a name.
 * build first asks AssetCache for pixels painted earlier and otherwise paints and stores them. The
 * noise functions are helpers for painters: the same inputs give the same value, and the noise
 * repeats across the texture's edges. A painter has to be added before its name is built, or build
 * returns null.
 */
#include "platform/render/TextureGenerator.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "platform/engine/AssetCache.h"
#include "platform/engine/Log.h"
#include "platform/render/Texture.h"

namespace engine {

namespace {

glm::vec4 checker(float, float, int x, int y) {
  // Squares of 32 pixels: pixel (40, 10) gives 1 + 0, which is odd, so it is dark.
  bool light = ((x / 32) + (y / 32)) % 2 == 0;
  float g = light ? 0.85f : 0.55f;
  return glm::vec4(g, g, g, 1.f);
}

std::map<std::string, TextureGenerator::Painter, std::less<>>& painters() {
  static std::map<std::string, TextureGenerator::Painter, std::less<>> p = {{"checker", checker}};
  return p;
}

}  // namespace

void TextureGenerator::add(const std::string& name, Painter painter) {
  // emplace leaves an existing entry alone, so the built-in "checker" cannot be replaced either.
  if (!painters().emplace(name, std::move(painter)).second)
    log::warning("texture generator: '" + name + "' registered twice; keeping the first");
}

std::vector<std::string> TextureGenerator::names() {
  std::vector<std::string> out;
  for (const auto& [name, painter] : painters()) out.push_back(name);
  return out;
}

float TextureGenerator::hash(int x, int y, int seed) {
  // Unsigned arithmetic wraps by definition, so large or negative coordinates are fine.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // Keeps the low 16 bits, giving 0 to 1 with both ends possible.
  return float(h & 0xffffu) / 65535.f;
}

float TextureGenerator::valueNoise(float u, float v, int cells, int seed) {
  float x = u * float(cells), y = v * float(cells);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - float(x0), fy = y - float(y0);
  // Smoothstep: the slope is zero at cell borders, which hides the grid; 0.25 becomes 0.156.
  fx = fx * fx * (3.f - 2.f * fx);
  fy = fy * fy * (3.f - 2.f * fy);
  auto at = [&](int i, int j) {
    // Wraps negative indices too: with 8 cells, -1 becomes 7 and 8 becomes 0, so opposite edges
    // match. cells must be above 0.
    return hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
  };
  float a = glm::mix(at(x0, y0), at(x0 + 1, y0), fx);
  float b = glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
  return glm::mix(a, b, fy);
}

float TextureGenerator::fractal(float u, float v, int seed) {
  float sum = 0.f, amplitude = 0.5f;
  for (int octave = 0, cells = 8; octave < 4; ++octave, cells *= 2, amplitude *= 0.5f)
    sum += amplitude * valueNoise(u, v, cells, seed + octave);
  // The four amplitudes, 0.5 + 0.25 + 0.125 + 0.0625, add up to 0.9375; dividing brings the range
  // back to 0..1.
  return sum / 0.9375f;
}

std::shared_ptr<Texture> TextureGenerator::build(std::string_view name) {
  auto it = painters().find(name);
  if (it == painters().end()) return nullptr;
  const Painter& colour = it->second;
  // Painted once per build of the game, then read from the data folder.
  const std::string kind = "texture-" + std::string(name);
  // The size is part of the key, so pixels stored for another kSize are not looked up.
  const std::uint64_t key = AssetCache::key(kind + " " + std::to_string(kSize));
  const std::size_t bytes = std::size_t(kSize) * std::size_t(kSize) * 4;
  // A stored entry of the wrong length is painted afresh; the Texture constructor would throw on
  // it.
  if (auto cached = AssetCache::read(kind, key); cached && cached->size() == bytes)
    return std::make_shared<Texture>(std::string(name), kSize, kSize, std::move(*cached));
  std::vector<std::uint8_t> px(bytes);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Samples at pixel centres, and clamps because a value outside 0..1 would not fit a byte.
      glm::vec4 c = glm::clamp(colour((float(x) + 0.5f) / kSize, (float(y) + 0.5f) / kSize, x, y), 0.f, 1.f);
      std::size_t i = (std::size_t(y) * std::size_t(kSize) + std::size_t(x)) * 4;
      // Rounds to the nearest step: 0.55 * 255 = 140.25 is stored as 140.
      for (int k = 0; k < 4; ++k)
        px[i + std::size_t(k)] = static_cast<std::uint8_t>(std::lround(c[k] * 255.f));
    }
  AssetCache::write(kind, key, px);
  return std::make_shared<Texture>(std::string(name), kSize, kSize, std::move(px));
}

}  // namespace engine

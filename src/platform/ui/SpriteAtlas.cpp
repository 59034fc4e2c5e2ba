#include "platform/ui/SpriteAtlas.h"

#include <algorithm>
#include <future>
#include <numeric>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/ui/SdfPainter.h"
#include "platform/ui/Sprite.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {
constexpr int kAtlasWidth = 1024;
// Room around each tile, filled with copies of its edge pixels, so linear
// filtering and the smaller mip levels never pull in a neighbour.
constexpr int kPadding = 4;

struct Painters {
  std::vector<SpriteAtlas::Painter> list;
  bool built = false;
};
Painters& painters() {
  static Painters p;
  return p;
}
}  // namespace

const SpriteAtlas& SpriteAtlas::instance() {
  static const SpriteAtlas atlas;
  return atlas;
}

void SpriteAtlas::addPainter(Painter painter) {
  if (painters().built)
    throw std::logic_error(
        "SpriteAtlas::addPainter after the atlas was built; register painters at start-up, before any sprite is "
        "looked up");
  painters().list.push_back(painter);
}

SpriteAtlas::SpriteAtlas() {
  painters().built = true;
  {
    SdfPainter t(16, 16);
    t.fill([](glm::vec2) { return -100.f; }, glm::vec4(1.f));
    add("white", t);
  }
  // The painters are independent; painting them side by side keeps start-up short.
  std::vector<std::future<void>> running;
  for (Painter painter : painters().list)
    running.push_back(std::async(std::launch::async, painter, std::ref(*this)));
  for (auto& r : running) r.get();
  pack();
  m_white = find("white");
}

void SpriteAtlas::add(const std::string& name, const SdfPainter& tile, glm::vec4 border) {
  Pending p{name, tile.width(), tile.height(), {}, border};
  p.rgba.resize(std::size_t(p.width) * p.height * 4);
  const auto& src = tile.pixels();
  for (std::size_t i = 0; i < src.size(); ++i)
    for (int k = 0; k < 4; ++k)
      p.rgba[i * 4 + k] = static_cast<std::uint8_t>(std::clamp(src[i][k], 0.f, 1.f) * 255.f + 0.5f);
  std::lock_guard<std::mutex> lock(m_pendingMutex);
  m_pending.push_back(std::move(p));
}

void SpriteAtlas::pack() {
  // Shelves, tallest tiles first; by name among equals, so the layout is
  // the same whichever painter finished first.
  std::vector<std::size_t> order(m_pending.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Pending &pa = m_pending[a], &pb = m_pending[b];
    return pa.height != pb.height ? pa.height > pb.height : pa.name < pb.name;
  });
  std::vector<glm::ivec2> at(m_pending.size());
  int x = 0, y = 0, shelf = 0;
  for (std::size_t i : order) {
    const Pending& p = m_pending[i];
    int w = p.width + 2 * kPadding, h = p.height + 2 * kPadding;
    if (x + w > kAtlasWidth) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    at[i] = {x + kPadding, y + kPadding};
    x += w;
    shelf = std::max(shelf, h);
  }
  m_width = kAtlasWidth;
  m_height = (y + shelf + 3) / 4 * 4;
  m_pixels.assign(std::size_t(m_width) * m_height * 4, 0);

  for (std::size_t i = 0; i < m_pending.size(); ++i) {
    const Pending& p = m_pending[i];
    for (int ty = -kPadding; ty < p.height + kPadding; ++ty)
      for (int tx = -kPadding; tx < p.width + kPadding; ++tx) {
        int sx = std::clamp(tx, 0, p.width - 1), sy = std::clamp(ty, 0, p.height - 1);
        const std::uint8_t* s = &p.rgba[(std::size_t(sy) * p.width + sx) * 4];
        std::uint8_t* d = &m_pixels[(std::size_t(at[i].y + ty) * m_width + (at[i].x + tx)) * 4];
        std::copy(s, s + 4, d);
      }
    if (m_sprites.count(p.name) > 0)
      log::warning("sprite atlas: '" + p.name + "' painted twice; keeping the first");
    m_sprites.emplace(
        p.name, std::make_shared<Sprite>(p.name, glm::ivec4(at[i].x, at[i].y, p.width, p.height), p.border,
                                         glm::ivec2(m_width, m_height)));
  }
  m_pending.clear();
  m_pending.shrink_to_fit();
}

std::shared_ptr<Sprite> SpriteAtlas::find(const std::string& name) const {
  auto it = m_sprites.find(name);
  return it == m_sprites.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::names() const {
  std::vector<std::string> out;
  for (const auto& [name, sprite] : m_sprites) out.push_back(name);
  return out;
}

bool SpriteAtlas::writePng(const std::filesystem::path& file) const {
  std::vector<std::uint8_t> straight(m_pixels.size());
  for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
    unsigned a = m_pixels[i + 3];
    for (int k = 0; k < 3; ++k)
      straight[i + k] =
          a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (m_pixels[i + k] * 255u + a / 2) / a));
    straight[i + 3] = static_cast<std::uint8_t>(a);
  }
  return stbi_write_png(file.c_str(), m_width, m_height, 4, straight.data(), m_width * 4) != 0;
}

}  // namespace engine

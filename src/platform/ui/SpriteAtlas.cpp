/*
 * Builds one premultiplied RGBA8 image out of many painted tiles and a table of named sprites
 * pointing into it. The constructor first tries load; failing that, paint runs the painters, whose
 * add calls queue tiles in m_pending under a mutex, pack lays them out, and store saves the
 * result. Painters must be registered before the first instance() call. Later releasePixels may
 * drop the CPU copy, which pixels() and mipLevels() bring back on demand, while the sprites stay
 * as they are.
 */
#include "platform/ui/SpriteAtlas.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "platform/engine/AssetCache.h"
#include "platform/engine/Log.h"
#include "platform/host/Tasks.h"
#include "platform/render/MipChain.h"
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
// The width is fixed and only the height grows, so a tile may be at most 1024 - 2 * 4 = 1016
// pixels wide.
constexpr int kAtlasWidth = 1024;
// Room around each tile, filled with copies of its edge pixels, so linear
// filtering and the smaller mip levels never pull in a neighbour.
constexpr int kPadding = 4;

struct Painters {
  std::vector<SpriteAtlas::Painter> list;
  bool built = false;
};
// A function-local static is built on first call, so addPainter also works from static
// initialisers in other files, whatever order they run in.
Painters& painters() {
  static Painters p;
  return p;
}
}  // namespace

// The first call builds the atlas, and C++ makes other threads that arrive meanwhile wait. A
// painter must therefore use the atlas it is handed: calling instance() from its task would wait
// for a constructor that is itself waiting for the task.
const SpriteAtlas& SpriteAtlas::instance() {
  static const SpriteAtlas atlas;
  return atlas;
}

void SpriteAtlas::addPainter(Painter painter) {
  if (painters().built)
    throw std::logic_error(
        "SpriteAtlas::addPainter after the atlas was built; register painters at start-up, before any "
        "sprite is looked up");
  painters().list.push_back(painter);
}

SpriteAtlas::SpriteAtlas() {
  // Set before anything else, so a late addPainter throws even when the atlas comes from the
  // cache.
  painters().built = true;
  // Painted once per build of the game, then read from the data folder.
  m_key = AssetCache::key("sprite atlas " + std::to_string(kAtlasWidth) + " " + std::to_string(kPadding) +
                          " " + std::to_string(painters().list.size()));
  if (!load(m_key)) {
    paint();
    store(m_key);
  }
  m_mips = mipLevelsRgba8(m_pixels.data(), m_width, m_height, kMipLevels);
}

SpriteAtlas::SpriteAtlas(PaintOnly) { paint(); }

void SpriteAtlas::paint() {
  {
    SdfPainter t(16, 16);
    // A distance of -100 everywhere puts each pixel deep inside the shape, so coverage clamps to 1
    // and the whole tile is opaque.
    t.fill([](glm::vec2) { return -100.f; }, glm::vec4(1.f));
    add("white", t);
  }
  // The painters are independent; painting them side by side keeps start-up
  // short (one after another where there are no threads: the same tiles).
  std::vector<host::Task<void>> running;
  for (Painter painter : painters().list)
    running.push_back(host::Tasks::start([this, painter] { painter(*this); }));
  // All tasks must be finished before pack(), which reads m_pending without taking the mutex.
  for (auto& r : running) r.get();
  pack();
  m_white = find("white");
}

// Cached form: width, height, pixels, then each sprite's name, rectangle and border.
namespace {
// Writes the low byte first by shifting, whatever the machine's byte order: 1024 becomes 0, 4, 0,
// 0.
void putInt(std::vector<std::uint8_t>& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(std::uint32_t(v) >> (8 * i)));
}
// A failed read returns 0 and leaves ok false for good, so a caller can read several values and
// check once. It refers to the buffer rather than owning it, so the buffer must outlive the reads.
struct Reader {
  const std::vector<std::uint8_t>& in;
  std::size_t at = 0;
  bool ok = true;
  std::int32_t integer() {
    if (at + 4 > in.size()) {
      ok = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(in[at++]) << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  float real() {
    std::int32_t i = integer();
    float f;
    std::memcpy(&f, &i, 4);
    return f;
  }
};

// The pixels of a cached atlas, kept in the buffer they were read into (megabytes: no second copy).
std::vector<std::uint8_t> cutPixels(std::vector<std::uint8_t>&& bytes, std::size_t at, std::size_t size) {
  // Slides the pixels to the front of the same allocation; the resize then cuts off the sprite
  // table behind them. The capacity stays that of the whole cached file.
  bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(at));
  bytes.resize(size);
  return std::move(bytes);
}
}  // namespace

void SpriteAtlas::store(std::uint64_t key) {
  if (!AssetCache::enabled()) return;
  std::vector<std::uint8_t> out;
  // Each sprite takes 36 bytes plus its name, so 64 covers names of up to 28 bytes; longer ones at
  // worst cause a regrowth.
  out.reserve(m_pixels.size() + 64 * m_sprites.size() + 16);
  putInt(out, m_width);
  putInt(out, m_height);
  out.insert(out.end(), m_pixels.begin(), m_pixels.end());
  putInt(out, static_cast<std::int32_t>(m_sprites.size()));
  for (const auto& [name, sprite] : m_sprites) {
    putInt(out, static_cast<std::int32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    const glm::ivec4 r = sprite->pixels();
    for (int i = 0; i < 4; ++i) putInt(out, r[i]);
    const glm::vec4 b = sprite->border();
    for (int i = 0; i < 4; ++i) {
      std::int32_t bits;
      std::memcpy(&bits, &b[i], 4);
      putInt(out, bits);
    }
  }
  // releasePixels relies on this result: pixels that were not written must stay in memory.
  m_cached = AssetCache::write("sprite-atlas", key, out);
}

// Parses into locals and assigns the members only once every check has passed, so a false return
// leaves the atlas untouched for paint().
bool SpriteAtlas::load(std::uint64_t key) {
  auto bytes = AssetCache::read("sprite-atlas", key);
  if (!bytes) return false;
  Reader r{*bytes};
  const int w = r.integer(), h = r.integer();
  // Negative sizes become 0 before the cast, which would otherwise turn them into huge values; the
  // next line then rejects them.
  const std::size_t size = std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)) * 4;
  if (!r.ok || w <= 0 || h <= 0 || r.at + size > bytes->size()) return false;
  const std::size_t pixelsAt = r.at;
  r.at += size;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
  const int count = r.integer();
  // Testing r.ok here ends the loop at the first cut-off record, however large count is.
  for (int n = 0; r.ok && n < count; ++n) {
    const int length = r.integer();
    // Reader checks bounds for integers only, so the name's length is checked here before its
    // bytes are copied.
    if (!r.ok || length < 0 || r.at + std::size_t(length) > bytes->size()) return false;
    std::string name(bytes->begin() + std::ptrdiff_t(r.at), bytes->begin() + std::ptrdiff_t(r.at) + length);
    r.at += std::size_t(length);
    glm::ivec4 rect;
    for (int i = 0; i < 4; ++i) rect[i] = r.integer();
    glm::vec4 border;
    for (int i = 0; i < 4; ++i) border[i] = r.real();
    sprites.emplace(name, std::make_shared<Sprite>(name, rect, border, glm::ivec2(w, h)));
  }
  // An atlas without "white" is refused because white() dereferences m_white.
  if (!r.ok || sprites.count("white") == 0) return false;
  m_width = w;
  m_height = h;
  // This empties the buffer that r refers to, so it has to follow the last read.
  m_pixels = cutPixels(std::move(*bytes), pixelsAt, size);
  m_sprites = std::move(sprites);
  m_white = find("white");
  m_cached = true;
  return true;
}

const std::vector<std::uint8_t>& SpriteAtlas::pixels() const {
  if (!m_released) return m_pixels;
  m_released = false;
  if (auto bytes = AssetCache::read("sprite-atlas", m_key)) {
    const std::size_t size = std::size_t(m_width) * std::size_t(m_height) * 4;
    Reader r{*bytes};
    const int w = r.integer(), h = r.integer();
    // The size must match because the existing sprites keep their rectangles and atlas size, and
    // their texture coordinates depend on both.
    if (r.ok && w == m_width && h == m_height && bytes->size() >= r.at + size) {
      m_pixels = cutPixels(std::move(*bytes), r.at, size);
      return m_pixels;
    }
  }
  log::warning("sprite atlas: the cached pixels could not be read back; painting them again");
  // Only the pixels are taken from the temporary atlas. They fit the sprites already handed out
  // because pack orders tiles by height and name, not by which painter finished first.
  m_pixels = std::move(SpriteAtlas(PaintOnly{}).m_pixels);
  return m_pixels;
}

const std::vector<std::vector<std::uint8_t>>& SpriteAtlas::mipLevels() const {
  // An empty m_mips means released, so this may also bring back the pixels through pixels().
  if (m_mips.empty()) m_mips = mipLevelsRgba8(pixels().data(), m_width, m_height, kMipLevels);
  return m_mips;
}

void SpriteAtlas::releasePixels() const {
  // Without a cached copy the pixels are kept. Otherwise references obtained earlier from pixels()
  // or mipLevels() now see empty vectors.
  if (!m_cached || !AssetCache::enabled()) return;
  // Swapped out, not assigned "{}": that clears a vector and keeps its
  // capacity, which here is the whole atlas.
  std::vector<std::uint8_t>().swap(m_pixels);
  std::vector<std::vector<std::uint8_t>>().swap(m_mips);
  m_released = true;
}

std::size_t SpriteAtlas::bytesHeld() const {
  // Capacity rather than size, since a buffer taken over from the cache can be larger than its
  // contents.
  std::size_t n = m_pixels.capacity();
  for (const auto& level : m_mips) n += level.capacity();
  return n;
}

void SpriteAtlas::add(const std::string& name, const SdfPainter& tile, glm::vec4 border) {
  Pending p{name, tile.width(), tile.height(), {}, border};
  p.rgba.resize(std::size_t(p.width) * p.height * 4);
  const auto& src = tile.pixels();
  // Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. The clamp keeps values
  // outside 0..1 from wrapping.
  for (std::size_t i = 0; i < src.size(); ++i)
    for (int k = 0; k < 4; ++k)
      p.rgba[i * 4 + k] = static_cast<std::uint8_t>(std::clamp(src[i][k], 0.f, 1.f) * 255.f + 0.5f);
  // Taken only for the append, so painters convert their tiles in parallel.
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
    // A tile 128 wide takes 136 with its padding: seven fill 952, and the eighth would reach 1088,
    // so it opens a new shelf below.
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
  // Rounded up to a multiple of 4, so 530 becomes 532; such a height halves evenly for both mip
  // levels.
  m_height = (y + shelf + 3) / 4 * 4;
  m_pixels.assign(std::size_t(m_width) * m_height * 4, 0);

  for (std::size_t i = 0; i < m_pending.size(); ++i) {
    const Pending& p = m_pending[i];
    for (int ty = -kPadding; ty < p.height + kPadding; ++ty)
      for (int tx = -kPadding; tx < p.width + kPadding; ++tx) {
        // Positions in the padding clamp to the nearest tile pixel, so tx = -3 copies column 0.
        int sx = std::clamp(tx, 0, p.width - 1), sy = std::clamp(ty, 0, p.height - 1);
        const std::uint8_t* s = &p.rgba[(std::size_t(sy) * p.width + sx) * 4];
        std::uint8_t* d = &m_pixels[(std::size_t(at[i].y + ty) * m_width + (at[i].x + tx)) * 4];
        std::copy(s, s + 4, d);
      }
    if (m_sprites.count(p.name) > 0)
      log::warning("sprite atlas: '" + p.name + "' painted twice; keeping the first");
    // emplace leaves an existing entry alone, so a repeated name keeps its first sprite, though
    // the second tile still takes up room in the image.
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
  // After a release this loads the pixels again, and they stay in memory until the next
  // releasePixels().
  const std::vector<std::uint8_t>& premultiplied = pixels();
  std::vector<std::uint8_t> straight(premultiplied.size());
  // Undoes the premultiplication, rounding to nearest: colour 64 at alpha 128 gives (16320 + 64) /
  // 128 = 128. Alpha 0 has no colour to recover and would divide by zero, so it becomes black.
  for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
    unsigned a = premultiplied[i + 3];
    for (int k = 0; k < 3; ++k)
      straight[i + k] =
          a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (premultiplied[i + k] * 255u + a / 2) / a));
    straight[i + 3] = static_cast<std::uint8_t>(a);
  }
  return stbi_write_png(file.c_str(), m_width, m_height, 4, straight.data(), m_width * 4) != 0;
}

}  // namespace engine

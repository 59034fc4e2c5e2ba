#pragma once
// The one UI atlas: every sprite tile painted by the registered painters,
// packed into one RGBA image (premultiplied alpha) that the UI renderer
// uploads once. Game content registers its painters at start-up (addPainter);
// the atlas is built on first use (the app asks for it on a worker thread
// while the window opens), running the painters side by side, and the
// sprites live as long as the process. Once painted,
// the atlas is kept in the generated-content cache (AssetCache.h) and later
// starts of the same build read it from there. The atlas paints
// "white" itself, for untextured rectangles.

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Sprite;
class SdfPainter;

class SpriteAtlas {
 public:
  using Painter = void (*)(SpriteAtlas&);
  static const SpriteAtlas& instance();
  // Before the first instance() only: a painter added later could never be
  // seen, so that is a programmer error (std::logic_error).
  static void addPainter(Painter painter);

  // The UI is drawn at a quarter of its painted size at the least.
  static constexpr int kMipLevels = 2;

  int width() const { return m_width; }
  int height() const { return m_height; }
  // Premultiplied RGBA, row 0 at the top. After releasePixels() the next
  // call reads them back from the cache (or paints them again).
  const std::vector<std::uint8_t>& pixels() const;
  // The kMipLevels levels below pixels(), made with them (so on whichever
  // thread first asked for the atlas), and again after releasePixels().
  const std::vector<std::vector<std::uint8_t>>& mipLevels() const;
  // Drops the CPU copy and its mip levels once the GPU has its own (7-8 MB),
  // when the cache can give it back; a new GL context is the only later reader.
  void releasePixels() const;
  // The CPU copy's size in bytes (pixels and mip levels, as allocated).
  std::size_t bytesHeld() const;
  std::shared_ptr<Sprite> find(const std::string& name) const;
  std::vector<std::string> names() const;
  // The plain white sprite, for untextured rectangles.
  const Sprite& white() const { return *m_white; }
  // For review: the atlas as a PNG with straight alpha. False on failure.
  bool writePng(const std::filesystem::path& file) const;

  // Used while building; painters may call it from several threads.
  void add(const std::string& name, const SdfPainter& tile, glm::vec4 border = glm::vec4(0.f));

 private:
  SpriteAtlas();
  struct PaintOnly {};
  explicit SpriteAtlas(PaintOnly);  // painted, not cached: the pixels read back when the cache fails
  void paint();
  void pack();
  // The generated-content cache (engine::AssetCache).
  bool load(std::uint64_t key);
  void store(std::uint64_t key);

  struct Pending {
    std::string name;
    int width, height;
    std::vector<std::uint8_t> rgba;
    glm::vec4 border;
  };
  std::mutex m_pendingMutex;
  std::vector<Pending> m_pending;
  int m_width = 0;
  int m_height = 0;
  std::uint64_t m_key = 0;
  bool m_cached = false;  // the cache holds these very pixels
  mutable std::vector<std::uint8_t> m_pixels;
  mutable std::vector<std::vector<std::uint8_t>> m_mips;
  mutable bool m_released = false;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> m_sprites;
  std::shared_ptr<Sprite> m_white;
};

}  // namespace engine

#pragma once
// 2D textures: 8-bit RGBA pixels kept on the CPU, uploaded on first use.
// Texture coordinates run from 0 at the bottom to 1 at the top, so pixel
// rows are stored bottom row first.
//
// Found by name, in this order: a file under textures/ ("road.png", or
// "road" for road.png), a generated texture (TextureGenerator.h), or
// "rt:<name>" for the colour of a render texture. A missing texture is a
// warning and the shared white texture, so a scene still draws.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
 public:
  static constexpr const char* kAssetKind = "texture";
  struct Options {
    bool repeat = true;   // wrap, else clamp to the edge
    bool smooth = true;   // linear filtering, else nearest
    bool mipmaps = true;  // only with smooth
  };

  // Never null (see above).
  static std::shared_ptr<Texture> findByName(const std::string& name);
  static std::shared_ptr<Texture> white();
  static std::shared_ptr<Texture> black();
  static void clearCache();
  // How every mipmapped texture is minified: the two nearest levels blended
  // (the default), or the nearest one only. Taken up at each texture's next
  // use.
  static void setBlendMipLevels(bool blend);

  // Throws std::invalid_argument when the pixel count does not match.
  Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, Options options);
  Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
      : Texture(std::move(name), width, height, std::move(rgba), Options{}) {}
  // Pixels that exist only on the GPU: the colour of a render texture.
  // `smooth` false samples the nearest texel (no filtering).
  static std::shared_ptr<Texture> gpuOnly(std::string name, int width, int height, bool smooth = true);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& name() const { return m_name; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  bool isGpuOnly() const { return m_gpuOnly; }
  // Empty for GPU-only textures.
  const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
  // Replace the pixels (same rules as the constructor); uploads again on next use.
  void setPixels(int width, int height, std::vector<std::uint8_t> rgba);
  // GPU-only textures: new storage of this size on next use.
  void resize(int width, int height);

  // --- GL, context required ---
  unsigned glId();
  void bind(int unit);

 private:
  void upload();
  bool mipmapped() const;
  void applyMinFilter();

  std::string m_name;
  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint8_t> m_pixels;
  Options m_options;
  bool m_gpuOnly = false;
  bool m_dirty = true;
  bool m_blendsMips = true;  // as the min filter was last set
  unsigned m_id = 0;
  std::uint32_t m_generation = 0;
};

}  // namespace engine

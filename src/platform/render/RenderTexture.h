#pragma once
// A named off-screen image (colour texture plus depth) a camera can render
// into and a material can sample as texture "rt:<name>", e.g. the rear-view
// mirrors: a camera with "targetTexture": "mirror_left", and a quad whose
// material shows "rt:mirror_left".
//
// Named render textures are made on first use at kDefaultWidth x
// kDefaultHeight; resize() changes that. Also the source of image effects.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/RenderTarget.h"

namespace engine {

class RenderTexture : public RenderTarget {
 public:
  static constexpr const char* kAssetKind = "render texture";
  static constexpr int kDefaultWidth = 512;
  static constexpr int kDefaultHeight = 256;

  // Made on first use; null only for an empty name.
  static std::shared_ptr<RenderTexture> findByName(const std::string& name);
  static void clearCache();

  // Throws std::invalid_argument for a size below 1 or above 8192. Sampled
  // with linear filtering, or the nearest texel when `smooth` is false.
  RenderTexture(std::string name, int width, int height, bool smooth = true);
  ~RenderTexture() override;

  const std::string& name() const { return m_name; }
  void resize(int width, int height);
  const std::shared_ptr<Texture>& colorTexture() const { return m_color; }

  // Until the next draw into this texture, make texture() copy the pixels
  // of `source` (same size) first: image effects get the camera's image this
  // way only when they read it.
  void copyOnRead(RenderTarget* source) { m_copySource = source; }

  Texture* texture() override;
  void bind() override;
  unsigned framebuffer() override;

 private:
  void ensure();

  std::string m_name;
  std::shared_ptr<Texture> m_color;
  RenderTarget* m_copySource = nullptr;
  unsigned m_fbo = 0;
  unsigned m_depth = 0;
  glm::ivec2 m_allocated{0};
  std::uint32_t m_generation = 0;
};

}  // namespace engine

/*
 * Finds textures by name and keeps their GPU copies in step with their pixels. findByName tries
 * the cache, then the source the name points to, and remembers what it finds. Creating, refilling
 * or resizing a texture only records the new state and sets m_dirty, so no GL context is needed
 * for that. The GL work waits for glId, which bind also goes through: it uploads when the pixels
 * are stale or the context has changed.
 */
#include "platform/render/Texture.h"

#include <map>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/render/Gl.h"
#include "platform/render/GpuContext.h"
#include "platform/render/ImageFile.h"
#include "platform/render/MipChain.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TextureGenerator.h"

namespace engine {

namespace {
// Built at the first call, so lookups do not depend on the initialisation order of globals. Its
// shared pointers keep found textures alive until clearCache.
std::map<std::string, std::shared_ptr<Texture>, std::less<>>& cache() {
  static std::map<std::string, std::shared_ptr<Texture>, std::less<>> c;
  return c;
}

std::vector<std::uint8_t> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  std::vector<std::uint8_t> px(4 * 4 * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = a;
  }
  return px;
}

void checkSize(const std::string& name, int width, int height, std::size_t count) {
  // The sign test comes first because a negative size cast to size_t would turn huge; casting
  // before multiplying avoids int overflow.
  if (width <= 0 || height <= 0 ||
      count != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    throw std::invalid_argument("texture '" + name + "': pixel data does not match " + std::to_string(width) +
                                " x " + std::to_string(height));
}
}  // namespace

std::shared_ptr<Texture> Texture::white() {
  // One instance is shared by every caller, so setPixels on it would change it for all of them.
  // The static pointer also keeps it through clearCache.
  static auto t = std::make_shared<Texture>("white", 4, 4, solid(255, 255, 255, 255));
  return t;
}

std::shared_ptr<Texture> Texture::black() {
  static auto t = std::make_shared<Texture>("black", 4, 4, solid(0, 0, 0, 255));
  return t;
}

// Textures still held elsewhere live on, but the next lookup of a file or generated name makes a
// separate object.
void Texture::clearCache() { cache().clear(); }

std::shared_ptr<Texture> Texture::findByName(const std::string& name) {
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  std::shared_ptr<Texture> found;
  // rfind with position 0 tests only the start of the name, a plain prefix check.
  if (name.rfind("rt:", 0) == 0) {
    if (auto rt = RenderTexture::findByName(name.substr(3))) found = rt->colorTexture();
  } else if (name == "white") {
    found = white();
  } else if (name == "black") {
    found = black();
  } else {
    // A name from data may be longer than the file system allows: that is no file, not a throw.
    std::error_code ec;
    if (auto file = RenderAssets::file("textures", name, ".png");
        file && std::filesystem::exists(*file, ec)) {
      std::string why;
      if (auto image = ImageFile::read(*file, &why))
        found = std::make_shared<Texture>(name, image->width, image->height, std::move(image->rgba));
      else
        log::warning(RenderAssets::label(*file) + ": " + why + "; drawing white instead");
    }
    if (!found) found = TextureGenerator::build(name);
  }
  if (!found) {
    log::warning("no texture named " + logText(name) + " (looked in " +
                 RenderAssets::label(RenderAssets::root() / "textures") +
                 " and the generated textures); drawing white instead");
    // Not put in the cache, so a missing name is searched for, and warned about, at each call.
    return white();
  }
  c.emplace(name, found);
  return found;
}

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, Options options)
    : m_name(std::move(name)), m_options(options) {
  setPixels(width, height, std::move(rgba));
}

std::shared_ptr<Texture> Texture::gpuOnly(std::string name, int width, int height, bool smooth) {
  // One dummy pixel satisfies the constructor's size check and is dropped again. m_gpuOnly has to
  // be set afterwards, because the constructor's setPixels resets it.
  auto t = std::make_shared<Texture>(std::move(name), 1, 1, std::vector<std::uint8_t>(4, 0),
                                     Options{false, smooth, false});
  t->m_gpuOnly = true;
  t->m_pixels.clear();
  t->resize(width, height);
  return t;
}

Texture::~Texture() {
  if (!GpuContext::owns(m_generation)) return;
  GpuContext::forgetTexture(m_id);
  glDeleteTextures(1, &m_id);
}

void Texture::setPixels(int width, int height, std::vector<std::uint8_t> rgba) {
  // Checked before anything is assigned, so a throw from setPixels leaves the old pixels and size
  // in place.
  checkSize(m_name, width, height, rgba.size());
  m_width = width;
  m_height = height;
  m_pixels = std::move(rgba);
  m_gpuOnly = false;
  m_dirty = true;
}

void Texture::resize(int width, int height) {
  if (width <= 0 || height <= 0)
    throw std::invalid_argument("texture '" + m_name + "': size must be positive");
  // An unchanged size keeps the storage and what was rendered into it. Meant for GPU-only
  // textures: m_pixels is not resized here, while upload reads width * height * 4 bytes from it
  // for the others.
  if (width == m_width && height == m_height && !m_dirty) return;
  m_width = width;
  m_height = height;
  m_dirty = true;
}

namespace {
// One setting for all textures; glId compares it with m_blendsMips, so each texture catches up
// when next used.
bool s_blendMipLevels = true;
}

void Texture::setBlendMipLevels(bool blend) { s_blendMipLevels = blend; }

unsigned Texture::glId() {
  if (!GpuContext::owns(m_generation) || m_dirty) {
    upload();
  } else if (m_blendsMips != s_blendMipLevels && mipmapped()) {
    // The filter is state of the texture object, so changing it needs a bind but no new upload.
    GpuContext::bindTexture(GpuContext::kUploadUnit, m_id);
    applyMinFilter();
  }
  return m_id;
}

bool Texture::mipmapped() const { return m_options.smooth && m_options.mipmaps && !m_gpuOnly; }

void Texture::applyMinFilter() {
  // glTexParameteri acts on the texture bound at that moment, so callers bind m_id first.
  m_blendsMips = s_blendMipLevels;
  const GLint mipFilter = m_blendsMips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmapped() ? mipFilter : (m_options.smooth ? GL_LINEAR : GL_NEAREST));
}

void Texture::bind(int unit) { GpuContext::bindTexture(unit, glId()); }

void Texture::upload() {
  // A name from an earlier context is simply replaced; it cannot be deleted from this one.
  if (!GpuContext::owns(m_generation)) {
    m_generation = GpuContext::generation();
    glGenTextures(1, &m_id);
  }
  m_dirty = false;
  // A unit no draw samples from, so bindings made for a draw stay as they are.
  GpuContext::bindTexture(GpuContext::kUploadUnit, m_id);
  const GLint wrap = m_options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  const bool mips = mipmapped();
  applyMinFilter();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_options.smooth ? GL_LINEAR : GL_NEAREST);
  if (mips) {
    uploadRgba8WithMipmaps(m_width, m_height, m_pixels.data());
    return;
  }
  // RGBA8 rows are a multiple of 4 bytes long, so this alignment adds no padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // A null pointer allocates storage with undefined contents, to be filled by rendering.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               m_gpuOnly ? nullptr : m_pixels.data());
  // Declares level 0 the last one, as no smaller levels are supplied here.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

}  // namespace engine

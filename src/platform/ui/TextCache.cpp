/*
 * Keeps a rendered GL texture for each label and redraws it only when something that shapes the
 * image differs from the stored copy. A lookup finds or creates the label's entry, stamps it with
 * the frame number and rebuilds if needed, opening the font face on first use. Sweeping goes by
 * those stamps, so the caller must pass both the same frame counter.
 */
#include "platform/ui/TextCache.h"

#include <vector>

#include "platform/engine/Log.h"
#include "platform/render/Gl.h"

namespace engine {

TextCache::TextCache(std::filesystem::path regularFont, std::filesystem::path boldFont)
    : m_regular(std::move(regularFont)), m_bold(std::move(boldFont)) {}

TextCache::~TextCache() { release(); }

void TextCache::release() {
  // Textures are deleted before the entries, which hold the only record of their names. A later
  // get() starts from an empty map and opens the faces again.
  for (auto& [key, e] : m_entries)
    if (e.image.texture != 0) glDeleteTextures(1, &e.image.texture);
  m_entries.clear();
  m_regularFace.reset();
  m_boldFace.reset();
}

FontFace* TextCache::face(bool bold) {
  std::unique_ptr<FontFace>& f = bold ? m_boldFace : m_regularFace;
  // A face that failed to open is kept as well, so the file is not tried again on every lookup.
  // One flag serves both faces, so only the first failure is logged.
  if (!f) {
    const std::filesystem::path& path = bold ? m_bold : m_regular;
    f = std::make_unique<FontFace>(path);
    if (f->empty() && !m_fontFailed) {
      log::error("UI text: cannot open the font '" + path.string() + "' (" + f->error() +
                 "); set UiSystem::Settings::fontPath to a TrueType file");
      m_fontFailed = true;
    }
  }
  return f->empty() ? nullptr : f.get();
}

bool TextCache::build(Entry& e) {
  // The old image goes first, so a failed build leaves texture 0 and get() returns null instead of
  // outdated text.
  if (e.image.texture != 0) glDeleteTextures(1, &e.image.texture);
  e.image = {};
  FontFace* f = face(e.bold);
  if (f == nullptr || e.text.empty()) return false;
  const TextBitmap bitmap = f->render(e.text, e.pixelSize, e.wrapWidth, e.alignment);
  if (bitmap.empty()) return false;
  // White glyphs: premultiplied, every channel is the coverage.
  std::vector<std::uint8_t> pixels(bitmap.coverage.size() * 4);
  for (std::size_t i = 0; i < bitmap.coverage.size(); ++i)
    pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = pixels[i * 4 + 3] = bitmap.coverage[i];
  e.image.width = bitmap.width;
  e.image.height = bitmap.height;

  glGenTextures(1, &e.image.texture);
  glBindTexture(GL_TEXTURE_2D, e.image.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.image.width, e.image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.data());
  // There is only one mip level, and GL's default minifying filter would need the others before
  // the texture could be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  ++m_builds;
  return true;
}

const TextImage* TextCache::get(const Text& text, int pixelSize, int wrapWidth, long long frame) {
  // Index in the high half, generation in the low half: index 3, generation 2 gives
  // 0x0000000300000002. Labels that share an index but not a generation get separate entries.
  std::uint64_t key = (std::uint64_t(text.handleIndex()) << 32) | text.handleGeneration();
  Entry& e = m_entries[key];
  e.lastUsed = frame;
  // Colour and shadow are not compared because they do not affect the image. The last condition
  // tries again for a label that has text but no texture, unless a font has failed.
  if (e.text != text.text() || e.pixelSize != pixelSize || e.wrapWidth != wrapWidth ||
      e.bold != text.bold() || e.alignment != text.alignment() ||
      (e.image.texture == 0 && !m_fontFailed && !e.text.empty())) {
    e.text = text.text();
    e.pixelSize = pixelSize;
    e.wrapWidth = wrapWidth;
    e.bold = text.bold();
    e.alignment = text.alignment();
    build(e);
  }
  // Points into the map. Adding other labels does not move the entry, but sweep() or release() can
  // end it, so callers should not keep the pointer.
  return e.image.texture != 0 ? &e.image : nullptr;
}

void TextCache::sweep(long long frame, long long idleFrames) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    // With 300 idle frames, an entry last used in frame 700 survives the sweep in frame 1000 and
    // goes in frame 1001.
    if (frame - it->second.lastUsed > idleFrames) {
      if (it->second.image.texture != 0) glDeleteTextures(1, &it->second.image.texture);
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine

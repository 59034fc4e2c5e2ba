/*
 * Renders labels to GL textures and hands them back until something that shapes the image changes.
 * get() finds a label's entry by its handle and calls build() when the inputs differ; build()
 * takes its face from font(), which keeps the opened fonts by style and size. sweep() drops
 * entries that get() has not touched lately, and release() undoes everything, closing fonts before
 * the file mappings and the library they depend on.
 */
#include "platform/ui/TextCache.h"

#include <epoxy/gl.h>

#include <vector>

#include "platform/engine/Log.h"

namespace engine {

TextCache::TextCache(std::filesystem::path regularFont, std::filesystem::path boldFont)
    : m_regular(std::move(regularFont)), m_bold(std::move(boldFont)) {}

TextCache::~TextCache() { release(); }

// The cache can be used again afterwards, since font() restarts the library and maps the files
// anew. m_fontFailed is kept, so a later font failure is not logged a second time.
void TextCache::release() {
  for (auto& [key, e] : m_entries)
    if (e.image.texture != 0) glDeleteTextures(1, &e.image.texture);
  m_entries.clear();
  for (auto& [key, f] : m_fonts)
    if (f != nullptr) TTF_CloseFont(f);
  m_fonts.clear();
  m_regularFile = MappedFile();  // after the fonts that read from them
  m_boldFile = MappedFile();
  if (m_ttfStarted) {
    TTF_Quit();
    m_ttfStarted = false;
  }
}

// A font that fails to open is stored as null and not tried again for that style and size. A
// failed library start is not stored, so the next call tries it again.
TTF_Font* TextCache::font(bool bold, int pixelSize) {
  auto key = std::make_pair(bold, pixelSize);
  auto it = m_fonts.find(key);
  if (it != m_fonts.end()) return it->second;
  if (!m_ttfStarted) {
    if (TTF_Init() != 0) {
      if (!m_fontFailed) log::error(std::string("UI text: cannot start the font library: ") + TTF_GetError());
      m_fontFailed = true;
      return nullptr;
    }
    m_ttfStarted = true;
  }
  const std::filesystem::path& path = bold ? m_bold : m_regular;
  // The font library reads a glyph's outline when the glyph is first drawn:
  // from a file, that is a seek and a read each, tens of milliseconds for a
  // screen's labels. A file that cannot be mapped is opened the usual way,
  // which reports what is wrong with it.
  MappedFile& file = bold ? m_boldFile : m_regularFile;
  if (file.empty()) file = MappedFile(path);
  // The 1 hands the stream object to the font library, which closes it. The mapped bytes behind it
  // stay ours and must outlive the font.
  TTF_Font* f = file.empty() ? TTF_OpenFont(path.c_str(), pixelSize)
                             : TTF_OpenFontRW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())),
                                              1, pixelSize);
  if (f == nullptr && !m_fontFailed) {
    log::error("UI text: cannot open the font '" + path.string() + "' (" + TTF_GetError() +
               "); set UiSystem::Settings::fontPath to a TrueType file");
    m_fontFailed = true;
  }
  if (f != nullptr) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  m_fonts.emplace(key, f);
  return f;
}

// The old texture goes first, so after any failure the entry holds texture 0 and get() returns
// null instead of an outdated image.
bool TextCache::build(Entry& e) {
  if (e.image.texture != 0) glDeleteTextures(1, &e.image.texture);
  e.image = {};
  TTF_Font* f = font(e.bold, e.pixelSize);
  if (f == nullptr || e.text.empty()) return false;
  // The font is shared by labels of the same style and size, so the alignment has to be set again
  // before each render.
  TTF_SetFontWrappedAlign(f, e.alignment == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                             : e.alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                   : TTF_WRAPPED_ALIGN_CENTER);
  SDL_Surface* rendered =
      TTF_RenderUTF8_Blended_Wrapped(f, e.text.c_str(), SDL_Color{255, 255, 255, 255}, Uint32(e.wrapWidth));
  if (rendered == nullptr) {
    log::error(std::string("UI text: cannot draw '") + e.text + "': " + TTF_GetError());
    return false;
  }
  // On a little-endian machine this format lies in memory as red, green, blue, alpha, which is why
  // the coverage is read from byte 3 below.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(rendered);
  if (rgba == nullptr) return false;
  // White glyphs: premultiplied, every channel is the coverage.
  std::vector<std::uint8_t> pixels(std::size_t(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // Surface rows may be padded, so the source steps by pitch while the destination is packed
    // tightly for the upload.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) {
      std::uint8_t a = row[x * 4 + 3];
      std::uint8_t* d = &pixels[(std::size_t(y) * rgba->w + x) * 4];
      d[0] = d[1] = d[2] = d[3] = a;
    }
  }
  SDL_UnlockSurface(rgba);
  e.image.width = rgba->w;
  e.image.height = rgba->h;
  SDL_FreeSurface(rgba);

  glGenTextures(1, &e.image.texture);
  glBindTexture(GL_TEXTURE_2D, e.image.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.image.width, e.image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.data());
  // GL's default minifying filter expects mipmaps; with just this one level uploaded, the texture
  // would be incomplete without this setting.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  ++m_builds;
  return true;
}

// The result points into the map entry. Adding other labels leaves it valid, but a sweep that
// drops this label or a release() does not, and a rebuild changes what it points to.
const TextImage* TextCache::get(const Text& text, int pixelSize, int wrapWidth, long long frame) {
  // The index fills the upper half and the generation the lower, so labels that share an index but
  // differ in generation get separate entries.
  std::uint64_t key = (std::uint64_t(text.handleIndex()) << 32) | text.handleGeneration();
  Entry& e = m_entries[key];
  e.lastUsed = frame;
  // The last condition retries a label whose image is missing although its inputs are unchanged.
  // It is held back for empty text and after a font failure, which would otherwise be retried at
  // every draw.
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
  return e.image.texture != 0 ? &e.image : nullptr;
}

void TextCache::sweep(long long frame, long long idleFrames) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    // With the default of 300, a label last drawn in frame 100 survives a sweep in frame 400 and
    // is dropped in frame 401.
    if (frame - it->second.lastUsed > idleFrames) {
      if (it->second.image.texture != 0) glDeleteTextures(1, &it->second.image.texture);
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine

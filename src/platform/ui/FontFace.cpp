/*
 * Turns UTF-8 text into an 8-bit coverage image with stb_truetype. layout decodes the text, finds
 * glyphs, advances and kerning, breaks the lines and works out the image size. measure returns
 * just that size, while render runs the same layout and then adds the glyph bitmaps into an image.
 * Glyph bitmaps come from a cache shared by all sizes of the face. The mapped file has to live as
 * long as m_info, because stb_truetype reads the font data in place.
 */
#include "platform/ui/FontFace.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Glyphs kept across sizes; past this the cache starts again (a screen
// shape change makes a new set of sizes).
constexpr std::size_t kMaxCachedGlyphs = 6000;

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Whole pixels of a pen position in 1/64 pixels, rounded down.
int floorPixels(long pen64) { return static_cast<int>(pen64 >= 0 ? pen64 / 64 : -((-pen64 + 63) / 64)); }

}  // namespace

std::vector<char32_t> decodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The count of continuation bytes, from the lead byte's high bits; -1 marks a byte that cannot
    // start a sequence.
    const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits: E2 82 AC starts with 2, grows to 0x82 and ends as
    // 0x20AC.
    char32_t c = b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + std::size_t(k) >= n || (s[i + std::size_t(k)] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (s[i + std::size_t(k)] & 0x3F);
    }
    // The least code point that needs each length. C0 80 decodes to 0, below 0x80, so it is
    // refused as overlong and each of its two bytes yields a U+FFFD.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;  // resynchronise on the next byte
      continue;
    }
    out.push_back(c);
    i += std::size_t(extra) + 1;
  }
  return out;
}

struct FontFace::Info {
  stbtt_fontinfo font{};
};

FontFace::FontFace(const std::filesystem::path& file) : m_file(file) {
  if (m_file.empty()) {
    m_error = m_file.error();
    return;
  }
  const auto* data = static_cast<const unsigned char*>(m_file.data());
  auto info = std::make_unique<Info>();
  int offset = m_file.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
  if (offset < 0 || stbtt_InitFont(&info->font, data, offset) == 0) {
    m_error = "not a TrueType font";
    m_file = MappedFile();
    return;
  }
  // Set only once the font has initialised, so empty() is true after either failure above.
  m_info = std::move(info);
}

// Defined here because unique_ptr needs the complete Info to delete it, and the header only
// declares that type.
FontFace::~FontFace() = default;

FontFace::Metrics FontFace::metrics(int pixelSize) const {
  Metrics m;
  if (empty()) return m;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&m_info->font, &ascent, &descent, &gap);
  const double scale = stbtt_ScaleForMappingEmToPixels(&m_info->font, float(pixelSize));
  // Each value is rounded up on its own, and for the negative descent that means towards zero.
  // With 18.2 and -4.9 the ascent is 19, the descent -4 and the height 24, not 23.
  m.ascent = static_cast<int>(std::ceil(ascent * scale));
  m.descent = static_cast<int>(std::ceil(descent * scale));
  m.height = static_cast<int>(std::ceil((ascent - descent) * scale));
  m.lineSkip = static_cast<int>(std::ceil((ascent - descent + gap) * scale));
  return m;
}

// Returns the cached glyph or rasterises it first; the face must not be empty. The reference
// survives later insertions into the map but not a clear.
const FontFace::Glyph& FontFace::glyph(int index, int pixelSize) {
  // Size in the upper 32 bits and index in the lower, so the same glyph at two sizes has two
  // entries.
  const std::uint64_t key = (std::uint64_t(std::uint32_t(pixelSize)) << 32) | std::uint32_t(index);
  auto it = m_glyphs.find(key);
  if (it != m_glyphs.end()) return it->second;
  Glyph g;
  const float scale = stbtt_ScaleForMappingEmToPixels(&m_info->font, float(pixelSize));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (stbtt_IsGlyphEmpty(&m_info->font, index) == 0)
    stbtt_GetGlyphBitmapBox(&m_info->font, index, scale, scale, &x0, &y0, &x1, &y1);
  // A blank glyph such as a space keeps zero size and no coverage, yet is cached like the others.
  if (x1 > x0 && y1 > y0) {
    g.x0 = x0;
    g.y0 = y0;
    g.width = x1 - x0;
    g.height = y1 - y0;
    g.coverage.assign(std::size_t(g.width) * std::size_t(g.height), 0);
    stbtt_MakeGlyphBitmap(&m_info->font, g.coverage.data(), g.width, g.height, g.width, scale, scale, index);
  }
  return m_glyphs.emplace(key, std::move(g)).first->second;
}

FontFace::Layout FontFace::layout(std::string_view text, int pixelSize, int wrapWidth) {
  Layout result;
  std::vector<Line>& lines = result.lines;
  if (empty() || text.empty()) return result;
  // Cleared only here, before this layout holds a reference to a glyph. One text may therefore
  // push the cache past the limit until the next call.
  if (m_glyphs.size() > kMaxCachedGlyphs) m_glyphs.clear();
  const float scale = stbtt_ScaleForMappingEmToPixels(&m_info->font, float(pixelSize));
  const std::vector<char32_t> codes = decodeUtf8(text);

  struct Item {
    char32_t code = 0;
    int glyph = 0;
    long advance64 = 0;
    long kern64 = 0;  // to the item before, within its paragraph
  };
  std::vector<Item> items;
  items.reserve(codes.size());
  for (char32_t c : codes) {
    // Dropped so that a CR LF pair counts as a single line break.
    if (c == U'\r') continue;
    Item item;
    item.code = c;
    if (c != U'\n') {
      auto found = m_glyphIndex.find(c);
      if (found == m_glyphIndex.end())
        found = m_glyphIndex.emplace(c, stbtt_FindGlyphIndex(&m_info->font, int(c))).first;
      item.glyph = found->second;
      int advance = 0, bearing = 0;
      stbtt_GetGlyphHMetrics(&m_info->font, item.glyph, &advance, &bearing);
      // Kept in 1/64 pixels so rounding does not pile up: an advance of 7.3 pixels becomes 467,
      // and ten of them reach pixel 72 instead of 70.
      item.advance64 = std::lround(double(advance) * scale * 64.0);
      if (!items.empty() && items.back().code != U'\n')
        item.kern64 = std::lround(
            double(stbtt_GetGlyphKernAdvance(&m_info->font, items.back().glyph, item.glyph)) * scale * 64.0);
    }
    items.push_back(item);
  }

  // Lays items [begin, end) out as one line; `fit` stops at the first item
  // that would take the line past wrapWidth and says where.
  auto place = [&](std::size_t begin, std::size_t end, Line* line, bool fit) -> std::size_t {
    long pen = 0;
    int minX = 0, maxX = 0;
    for (std::size_t i = begin; i < end; ++i) {
      // The first item of a line takes no kerning, since its neighbour stands on the line before.
      if (i > begin) pen += items[i].kern64;
      const Glyph& g = glyph(items[i].glyph, pixelSize);
      const int x = floorPixels(pen);
      int lo = minX, hi = maxX;
      if (g.width > 0) {
        lo = std::min(lo, x + g.x0);
        hi = std::max(hi, x + g.x0 + g.width);
      }
      // The advance counts as well as the ink, so a space inside a line has width although it
      // draws nothing.
      hi = std::max(hi, floorPixels(pen + items[i].advance64));
      // The first item is accepted however wide it is. Otherwise a wrap width below one glyph
      // would return begin, and the caller's loop would never advance.
      if (fit && i > begin && hi - lo > wrapWidth) return i;
      minX = lo;
      maxX = hi;
      if (line != nullptr) line->glyphs.push_back({items[i].glyph, x});
      pen += items[i].advance64;
    }
    if (line != nullptr) {
      line->minX = minX;
      line->width = maxX - minX;
    }
    return end;
  };

  std::size_t start = 0;
  // The <= lets a text that ends in a line break produce one more, empty line: for "a\n" the
  // second pass starts at 2, equal to the item count.
  while (start <= items.size()) {
    std::size_t paragraphEnd = start;
    while (paragraphEnd < items.size() && items[paragraphEnd].code != U'\n') ++paragraphEnd;
    std::size_t begin = start;
    do {
      std::size_t end = paragraphEnd;
      if (wrapWidth > 0) {
        std::size_t over = place(begin, paragraphEnd, nullptr, true);
        if (over < paragraphEnd) {
          // Back to the last space at or before the item that did not fit.
          std::size_t space = over;
          while (space > begin && !isSpace(items[space].code)) --space;
          // For "ab cd" where d does not fit, over is 4 and the search stops at the space, 2, so
          // the line is "ab" and the next starts at c. With no space after begin, the word itself
          // is cut at over.
          end = space > begin ? space : over;
        }
      }
      std::size_t shown = end;
      // Spaces where a line wraps are neither drawn nor measured.
      if (end < paragraphEnd)
        while (shown > begin && isSpace(items[shown - 1].code)) --shown;
      Line& line = lines.emplace_back();
      place(begin, shown, &line, false);
      begin = end;
      if (begin < paragraphEnd)
        while (begin < paragraphEnd && isSpace(items[begin].code)) ++begin;
    } while (begin < paragraphEnd);
    start = paragraphEnd + 1;
  }

  // Lines stand lineSkip apart; ink that reaches above the first line's top
  // or below the last line's bottom (accents, descenders of small sizes)
  // makes the image taller rather than being cut off.
  const Metrics m = metrics(pixelSize);
  int top = 0, bottom = int(lines.size() - 1) * m.lineSkip + m.height;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    result.width = std::max(result.width, lines[n].width);
    const int baseline = int(n) * m.lineSkip + m.ascent;
    for (const Placed& p : lines[n].glyphs) {
      const Glyph& g = glyph(p.glyph, pixelSize);
      if (g.height == 0) continue;
      top = std::min(top, baseline + g.y0);
      bottom = std::max(bottom, baseline + g.y0 + g.height);
    }
  }
  // Text with no extent, such as a lone line break, gives an empty layout, though lines were made
  // for it.
  if (result.width == 0) return {};
  result.height = bottom - top;
  // With an ascent of 19 and ink reaching 2 pixels above the top, top is -2 and the first baseline
  // moves down to 21.
  result.firstBaseline = m.ascent - top;
  return result;
}

std::pair<int, int> FontFace::measure(std::string_view text, int pixelSize, int wrapWidth) {
  const Layout l = layout(text, pixelSize, wrapWidth);
  return {l.width, l.height};
}

TextBitmap FontFace::render(std::string_view text, int pixelSize, int wrapWidth, TextAlignment alignment) {
  const Layout l = layout(text, pixelSize, wrapWidth);
  const std::vector<Line>& lines = l.lines;
  if (l.width == 0) return {};
  TextBitmap image;
  image.width = l.width;
  image.height = l.height;
  const int lineSkip = metrics(pixelSize).lineSkip;
  image.coverage.assign(std::size_t(image.width) * std::size_t(image.height), 0);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    int left = alignment == TextAlignment::Left    ? 0
               : alignment == TextAlignment::Right ? image.width - line.width
                                                   : (image.width - line.width) / 2;
    left -= line.minX;
    const int baseline = int(n) * lineSkip + l.firstBaseline;
    for (const Placed& p : line.glyphs) {
      const Glyph& g = glyph(p.glyph, pixelSize);
      const int gx = left + p.x + g.x0, gy = baseline + g.y0;
      // The loop bounds clip the glyph to the image on every side, so the row pointers below stay
      // within both buffers.
      for (int y = std::max(0, -gy); y < g.height && gy + y < image.height; ++y) {
        const std::uint8_t* src = &g.coverage[std::size_t(y) * std::size_t(g.width)];
        std::uint8_t* dst = &image.coverage[std::size_t(gy + y) * std::size_t(image.width)];
        for (int x = std::max(0, -gx); x < g.width && gx + x < image.width; ++x) {
          // Neighbours that touch share the edge pixel: their coverage adds.
          const int sum = dst[gx + x] + src[x];
          dst[gx + x] = std::uint8_t(std::min(sum, 255));
        }
      }
    }
  }
  return image;
}

}  // namespace engine

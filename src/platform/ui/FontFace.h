#pragma once
// One TrueType face and the text images it makes, without GL: UTF-8 laid out
// in lines (a line break starts a new one, a line longer than the wrap width
// breaks at its last space that fits, or inside a word with none), each line
// aligned on its own, drawn as 8-bit coverage. The text cache uploads the
// image; tests measure it without a context.
//
// The pixel size is the em square in pixels. A line is ceil(ascent - descent)
// pixels tall and lines stand one line gap apart; a line is as wide as its ink
// and pen advance reach, the image as wide as its widest line. Glyphs sit on
// whole pixels with the pen carried in 1/64 pixels, kerned by the font's
// pair table.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/MappedFile.h"
#include "platform/ui/Text.h"

namespace engine {

// Code points of UTF-8 text; a byte that starts no valid sequence (a stray
// continuation, a cut or overlong sequence, a surrogate) becomes U+FFFD.
std::vector<char32_t> decodeUtf8(std::string_view text);

struct TextBitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;  // width * height, row by row, 255 = fully inside a glyph
  bool empty() const { return width == 0 || height == 0; }
};

class FontFace {
 public:
  struct Metrics {
    int ascent = 0;    // pixels above the baseline
    int descent = 0;   // pixels below it, negative
    int height = 0;    // one line's height
    int lineSkip = 0;  // baseline to baseline
  };

  // Empty (with error() saying why) when the file cannot be read or holds no
  // TrueType font.
  explicit FontFace(const std::filesystem::path& file);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  bool empty() const { return m_info == nullptr; }
  const std::string& error() const { return m_error; }

  Metrics metrics(int pixelSize) const;
  // The image of the text wrapped at wrapWidth pixels (0: no wrapping).
  // Empty for empty text or an empty face.
  TextBitmap render(std::string_view text, int pixelSize, int wrapWidth, TextAlignment alignment);
  // render()'s width and height, without drawing.
  std::pair<int, int> measure(std::string_view text, int pixelSize, int wrapWidth);

 private:
  struct Info;
  struct Glyph {
    int x0 = 0, y0 = 0, width = 0, height = 0;  // the ink box from the pen on the baseline
    std::vector<std::uint8_t> coverage;
  };
  struct Placed {
    int glyph = 0;
    int x = 0;  // whole pixels from the line's left edge to the pen
  };
  struct Line {
    std::vector<Placed> glyphs;
    int minX = 0;  // ink left of the pen's start (negative) shifts the line right
    int width = 0;
  };
  struct Layout {
    std::vector<Line> lines;
    int width = 0, height = 0;
    int firstBaseline = 0;  // from the image's top
  };
  Layout layout(std::string_view text, int pixelSize, int wrapWidth);
  const Glyph& glyph(int index, int pixelSize);

  MappedFile m_file;
  std::unique_ptr<Info> m_info;
  std::string m_error;
  // Rasterised glyphs by size and index; a label made again reuses them.
  std::unordered_map<std::uint64_t, Glyph> m_glyphs;
  std::unordered_map<char32_t, int> m_glyphIndex;
};

}  // namespace engine

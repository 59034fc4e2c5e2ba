// The UI's text images without GL: the shipped font's sizes, where lines
// wrap, how each line is aligned, and what bad text and bad font files do.

#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/UiSystem.h"

namespace {

std::filesystem::path shipped(bool bold = false) {
  const engine::UiSystem::Settings ui;
  return std::filesystem::path(BUSGAME_SOURCE_DIR) / "assets" / (bold ? ui.boldFontPath : ui.fontPath);
}

class FontFaceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(face.empty()) << face.error(); }

  // Columns of the image's row band [top, bottom) that hold any ink.
  static std::pair<int, int> inkColumns(const engine::TextBitmap& image, int top, int bottom) {
    int lo = image.width, hi = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.coverage[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] > 0) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return {lo, hi};
  }

  engine::FontFace face{shipped()};
};

// The pixel size is the em square, as the layouts were made with: these are
// the line metrics and label sizes the screens were laid out against.
TEST_F(FontFaceTest, SizesAreTheOnesTheScreensWereLaidOutWith) {
  const engine::FontFace::Metrics m = face.metrics(24);
  EXPECT_EQ(m.ascent, 23);
  EXPECT_EQ(m.descent, -5);
  EXPECT_EQ(m.height, 28);
  EXPECT_EQ(m.lineSkip, 28);
  struct Case {
    const char* text;
    int size, width, height;
  } cases[] = {{"Hello", 12, 30, 14},
               {"Hello", 24, 60, 28},
               {"Hello", 36, 91, 42},
               {"llllllllll", 12, 33, 14},  // the pen is carried in fractions, not rounded per glyph
               {"jj", 12, 7, 15}};          // ink left of the pen widens the line, ink below it heightens it
  for (const Case& c : cases)
    EXPECT_EQ(face.measure(c.text, c.size, 0), std::make_pair(c.width, c.height))
        << c.text << " at " << c.size;
  // Bold comes from its own file and is wider.
  engine::FontFace bold(shipped(true));
  ASSERT_FALSE(bold.empty()) << bold.error();
  EXPECT_GT(bold.measure("Hello", 24, 0).first, 60);
  // Kerned pairs sit closer than their glyphs apart.
  EXPECT_LT(face.measure("AV", 36, 0).first,
            face.measure("A", 36, 0).first + face.measure("V", 36, 0).first - 2);
}

TEST_F(FontFaceTest, LinesWrapAtTheLastSpaceThatFits) {
  const int px = 24, line = face.metrics(px).lineSkip;
  const int whole = face.measure("bus stop", px, 0).first, stop = face.measure("stop", px, 0).first;
  struct Case {
    const char* text;
    int wrap;
    int lines, width;  // width -1: not checked
  } cases[] = {
      {"bus stop", whole, 1, whole},   // exactly as wide as the wrap: one line
      {"bus stop", whole - 1, 2, -1},  // a pixel less: the second word goes down
      {"stop   bus", whole, 2, stop},  // the spaces at a break are neither drawn nor measured
      {"bus stop", 0, 1, whole},       // no wrap width: one line
      {"bus\nstop", 10000, 2, -1},     // a line break is kept
      {"bus\n\nstop", 10000, 3, -1},   // and an empty line between
      {"bus  ", face.measure("bus", px, 0).first + 1, 1, -1},  // trailing spaces make no empty line
      {"Supercalifragilistic", 60, 4, -1},                     // a word wider than the wrap breaks inside
  };
  for (const Case& c : cases) {
    auto [w, h] = face.measure(c.text, px, c.wrap);
    EXPECT_EQ(h, (c.lines - 1) * line + face.metrics(px).height) << c.text << " wrapped at " << c.wrap;
    if (c.width >= 0) {
      EXPECT_EQ(w, c.width) << c.text;
    }
    if (c.wrap > 0) {
      EXPECT_LE(w, c.wrap) << c.text;
    }
  }
}

TEST_F(FontFaceTest, EachLineIsAlignedOnItsOwn) {
  const int px = 24, line = face.metrics(px).lineSkip;
  for (auto [alignment, name] :
       {std::pair{engine::TextAlignment::Left, "left"}, std::pair{engine::TextAlignment::Center, "centre"},
        std::pair{engine::TextAlignment::Right, "right"}}) {
    const engine::TextBitmap image = face.render("Wide line\nok", px, 0, alignment);
    ASSERT_EQ(int(image.coverage.size()), image.width * image.height);
    EXPECT_EQ(image.width, face.measure("Wide line", px, 0).first) << name;
    auto [lo, hi] = inkColumns(image, line, image.height);
    if (alignment == engine::TextAlignment::Left) {
      EXPECT_LE(lo, 2) << name;
    }
    if (alignment == engine::TextAlignment::Right) {
      EXPECT_GE(hi, image.width - 3) << name;
    }
    if (alignment == engine::TextAlignment::Center) {
      EXPECT_NEAR(lo, image.width - 1 - hi, 2) << name;
    }
  }
  // Glyphs are drawn as antialiased coverage: full inside, partial on edges.
  const engine::TextBitmap image = face.render("Hello", 36, 0, engine::TextAlignment::Left);
  int full = 0, partial = 0;
  for (std::uint8_t c : image.coverage) {
    if (c == 255) ++full;
    if (c > 0 && c < 255) ++partial;
  }
  EXPECT_GT(full, 100);
  EXPECT_GT(partial, 50);
}

TEST(Utf8Test, BadBytesBecomeReplacementCharacters) {
  struct Case {
    std::string text;
    std::u32string codes;
  } cases[] = {
      {"A\xc3\xa9\xe2\x82\xac\xf0\x9f\x9a\x8c", U"A\u00e9\u20ac\U0001F68C"},  // 1 to 4 bytes
      {"a\x80z", U"a\uFFFDz"},                                                // stray continuation
      {"a\xe2\x82", U"a\uFFFD\uFFFD"},                                        // cut short at the end
      {"\xc0\xaf", U"\uFFFD\uFFFD"},                                          // overlong
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},                                // a surrogate
      {"\xff", U"\uFFFD"},
  };
  for (const Case& c : cases) {
    const std::vector<char32_t> got = engine::decodeUtf8(c.text);
    EXPECT_EQ(std::u32string(got.begin(), got.end()), c.codes) << c.text;
  }
}

TEST_F(FontFaceTest, TextTheFontLacksOrCannotDrawIsHandled) {
  EXPECT_TRUE(face.render("", 24, 100, engine::TextAlignment::Left).empty());
  // Bad bytes and a code point the font has no glyph for still draw (as
  // the font's missing-glyph box), and a newline alone is no image.
  EXPECT_FALSE(face.render("\xff\xfe \U000F0000", 24, 100, engine::TextAlignment::Left).empty());
  EXPECT_TRUE(face.render("\n", 24, 100, engine::TextAlignment::Left).empty());

  testtmp::TempDir dir("font");
  std::ofstream(dir / "not_a_font.ttf") << "this is not a font file at all";
  engine::FontFace bad(dir / "not_a_font.ttf"), missing(dir / "missing.ttf");
  EXPECT_TRUE(bad.empty());
  EXPECT_EQ(bad.error(), "not a TrueType font");
  EXPECT_TRUE(bad.render("Hello", 24, 0, engine::TextAlignment::Left).empty());
  EXPECT_TRUE(missing.empty());
  EXPECT_FALSE(missing.error().empty());
}

}  // namespace

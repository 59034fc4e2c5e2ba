/*
 * Reads the same texts with the portable number reader and with std::from_chars, as double and as
 * float, and demands the same outcome from both.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "platform/engine/NumberText.h"

namespace {

// The browser build's fallback must read every text as the desktop's
// library does: the same value, the same stop, the same error.
template <class T>
void expectSameAsLibrary(const std::string& text) {
  // Both start from the same odd value. from_chars leaves its target alone when nothing parses, so
  // a fallback that writes on failure shows up as a difference from -7.
  T ours = T(-7);
  T theirs = T(-7);
  const char* first = text.data();
  const char* last = first + text.size();
  const auto a = engine::fromCharsPortable(first, last, ours);
  const auto b = std::from_chars(first, last, theirs);
  EXPECT_EQ(a.ec, b.ec) << "'" << text << "'";
  EXPECT_EQ(a.ptr - first, b.ptr - first) << "'" << text << "'";
  // NaN never equals itself, so it needs its own check.
  if (std::isnan(theirs))
    EXPECT_TRUE(std::isnan(ours)) << "'" << text << "'";
  else
    EXPECT_EQ(ours, theirs) << "'" << text << "'";
}

TEST(NumberTextTest, TheFallbackReadsTextsAsTheLibraryDoes) {
  const std::string texts[] = {
      "0",      "1",     "-2.5", "0.25",     ".5",    "5.",       "1e3",   "1E-3",   "1e",
      "1e+",    "12x",   "0.1 ", "",         "-",     "+1",       " 1",    "x1",     "0x10",
      "-0x1p3", "inf",   "-Inf", "infinity", "nan",   "NaN()",    "1e400", "-1e400", "1.5e38",
      "3.5e38", "00012", "..5",  "1.2.3",    "-.5e1", "0.000001", "1e-5",  "7,5",    "e5",
  };
  for (const std::string& text : texts) {
    expectSameAsLibrary<double>(text);
    // Range depends on the type: 3.5e38 fits a double but passes float's largest value, about
    // 3.4e38.
    expectSameAsLibrary<float>(text);
  }
}

}  // namespace

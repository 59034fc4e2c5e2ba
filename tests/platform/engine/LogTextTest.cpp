/*
 * Checks how text from outside is made fit for one log line: quoted, with control bytes, quotes,
 * backslashes and invalid UTF-8 escaped, and cut at a byte bound with its full length added.
 * logText gets the bound from its caller, while logPath brings its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/LogText.h"

namespace {

TEST(LogTextTest, OutsideTextIsQuotedEscapedAndCutWithItsLength) {
  struct Case {
    std::string text;
    std::size_t maxBytes;
    std::string shown;
  };
  // The row with a NUL passes its length, 5, because a string built from the bare literal would
  // end at the NUL.
  const Case cases[] = {
      {"plain/path.sqlite3", 64, "\"plain/path.sqlite3\""},
      {"a\nerror: forged", 64, "\"a\\nerror: forged\""},
      {"tab\there\r", 64, "\"tab\\there\\r\""},
      {"\x1b[31mred", 64, "\"\\x1b[31mred\""},
      {"del\x7f", 64, "\"del\\x7f\""},
      {"say \"hi\" \\o/", 64, "\"say \\\"hi\\\" \\\\o/\""},
      {"caf\xc3\xa9 \xe2\x82\xac", 64, "\"caf\xc3\xa9 \xe2\x82\xac\""},  // UTF-8 text stays
      {"c1 \xc2\x9b", 64, "\"c1 \\xc2\\x9b\""},                          // C1 CSI as UTF-8
      {"raw \x9b", 64, "\"raw \\x9b\""},
      {"overlong \xc0\xaf", 64, "\"overlong \\xc0\\xaf\""},
      {"surrogate \xed\xa0\x80", 64, "\"surrogate \\xed\\xa0\\x80\""},
      {std::string("nul\0x", 5), 64, "\"nul\\x00x\""},
      {"abcdefghij", 4, "\"abcd\"... (10 bytes)"},
      // A character the bound would split is left out whole.
      {"ab\xe2\x82\xac", 3, "\"ab\"... (5 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::logText(c.text, c.maxBytes), c.shown) << c.shown;
}

TEST(LogTextTest, APathKeepsItsDepthUpToItsBound) {
  // This makes 6 + 240 + 14 = 260 bytes, enough to be cut. The first 8 characters shown include
  // the opening quote.
  const std::string deep = "/data/" + std::string(240, 'd') + "/prefs.sqlite3";
  const std::string shown = engine::logPath(deep);
  EXPECT_EQ(shown.substr(0, 8), "\"/data/d");
  EXPECT_NE(shown.find("... (" + std::to_string(deep.size()) + " bytes)"), std::string::npos);
  EXPECT_EQ(engine::logPath("/tmp/p\nq"), "\"/tmp/p\\nq\"");
}

}  // namespace

/*
 * Checks how app::CommandLine::parse turns a list of words into options, and how it refuses bad
 * ones. Both tests are tables: a line of text goes through split, then parse, and the outcome
 * meets that row's own expectation. A good line carries a small function that inspects the parsed
 * options, a bad line a piece of the message expected in the app::UsageError. SCOPED_TRACE puts
 * the line in a failure report, so a broken row can be told from its neighbours.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/CommandLine.h"
#include "state/Ranges.h"

namespace {

// Cuts at whitespace and knows nothing of quotes, so a value in these tables can't contain a
// space. "--size=800x600" stays one word, "--frames 120" becomes two, and an empty line gives an
// empty list, as a start without arguments does.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(CommandLineTest, GoodLines) {
  using app::CommandLine;
  struct Case {
    const char* line;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*check)(const CommandLine&);
  };
  const Case cases[] = {
      {"",
       [](const CommandLine& c) {
         EXPECT_FALSE(c.headless);
         EXPECT_TRUE(c.scene.empty());
         EXPECT_FALSE(c.frames);
         EXPECT_FALSE(c.width);
       }},
      {"--headless --frames 120 --seed 42",
       [](const CommandLine& c) {
         EXPECT_TRUE(c.headless);
         EXPECT_EQ(*c.frames, 120);
         EXPECT_EQ(*c.seed, 42u);
       }},
      {"--safe-area 40,0,40,12",
       [](const CommandLine& c) {
         // A failed ASSERT leaves just this lambda, before the value is dereferenced; the loop
         // goes on with the next row.
         ASSERT_TRUE(c.safeArea);
         EXPECT_EQ(*c.safeArea, (std::array<float, 4>{40.f, 0.f, 40.f, 12.f}));
       }},
      {"--frames=0 --size=800x600 --fullscreen --autoplay --gles",
       [](const CommandLine& c) {
         // A given 0 differs from no value: here frames holds 0, while for the empty line above it
         // is unset.
         EXPECT_EQ(*c.frames, 0);
         EXPECT_EQ(*c.width, 800);
         EXPECT_EQ(*c.height, 600);
         EXPECT_TRUE(c.fullscreen);
         EXPECT_TRUE(c.autoplay);
         EXPECT_TRUE(c.gles);
       }},
      {"--scene GamePlay --scene 3", [](const CommandLine& c) { EXPECT_EQ(c.scene, "3"); }},
      {"--data-dir /tmp/d --assets a --config c.json --script s.txt --screenshot o.png --level 29",
       [](const CommandLine& c) {
         EXPECT_EQ(*c.dataDir, "/tmp/d");
         EXPECT_EQ(*c.assetsDir, "a");
         EXPECT_EQ(*c.configFile, "c.json");
         EXPECT_EQ(*c.scriptFile, "s.txt");
         EXPECT_EQ(*c.screenshotFile, "o.png");
         EXPECT_EQ(*c.level, 29);
       }},
      {"--seed 18446744073709551615",
       [](const CommandLine& c) { EXPECT_EQ(*c.seed, 18446744073709551615ull); }},
      {"--list-components", [](const CommandLine& c) { EXPECT_TRUE(c.listComponents); }},
      {"-h", [](const CommandLine& c) { EXPECT_TRUE(c.help); }},
      {"--ads never --ad-load-seconds 0.25",
       [](const CommandLine& c) {
         // The value of --ads stays text, either a word or a rate such as "0.5", while the load
         // time is parsed to a number.
         EXPECT_EQ(*c.ads, "never");
         EXPECT_DOUBLE_EQ(*c.adLoadSeconds, 0.25);
       }},
      {"--ads=0.5", [](const CommandLine& c) { EXPECT_EQ(*c.ads, "0.5"); }},
      {"--version", [](const CommandLine& c) { EXPECT_TRUE(c.version); }},
      // After '=' a leading dash is meant; a negative number still reaches its own check.
      {"--data-dir=--saves", [](const CommandLine& c) { EXPECT_EQ(*c.dataDir, "--saves"); }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.line);
    tc.check(CommandLine::parse(split(tc.line)));
  }
}

TEST(CommandLineTest, BadLinesNameTheFlag) {
  // One past the last level of the level list.
  const std::string beyondLast = "--level " + std::to_string(keys::kLevelCount);
  // Built from the same constants as the level list, so adding levels doesn't break this row.
  const std::string beyondLastMessage =
      "--level expects a level index 0.." + std::to_string(keys::kLastLevelIndex);
  // The rows hold bare pointers, so the two strings above must outlive the table.
  const std::pair<const char*, const char*> cases[] = {
      {"--frames", "--frames needs a value"},
      {"--frames abc", "--frames expects a whole number"},
      {"--frames 12x", "'12x'"},
      {"--frames -1", "--frames expects"},
      {"--frames 1.5", "--frames expects"},
      {"--seed -3", "--seed expects"},
      {"--seed 18446744073709551616", "--seed expects"},
      {beyondLast.c_str(), beyondLastMessage.c_str()},
      {"--size 800", "--size expects WIDTHxHEIGHT"},
      {"--size 0x600", "--size expects"},
      {"--size 800x", "--size expects"},
      {"--safe-area 40,0,40", "--safe-area expects LEFT,TOP,RIGHT,BOTTOM"},
      {"--safe-area 40,0,40,0,9", "--safe-area expects"},
      {"--safe-area 40,,40,0", "--safe-area expects"},
      {"--safe-area=-1,0,0,0", "--safe-area expects"},
      {"--safe-area 5000,0,0,0", "--safe-area expects"},
      {"--scene=", "--scene needs a value"},
      {"--headless=yes", "--headless takes no value"},
      {"--window", "unknown option '--window'"},
      {"--ads sometimes", "--ads expected always, never or a fill rate 0..1, found 'sometimes'"},
      {"--ads 1.5", "--ads expected"},
      {"--ad-load-seconds -1", "--ad-load-seconds expects seconds 0..600"},
      {"--ad-load-seconds 2s", "'2s'"},
      {"level1", "unexpected argument 'level1'"},
      // A forgotten value: the next flag is not taken as a folder named "--headless".
      {"--data-dir --headless --frames 1", "--data-dir needs a value, and '--headless' is an option"},
      {"--script -h", "--script needs a value, and '-h' is an option"},
      {"--version=1", "--version takes no value"},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    try {
      app::CommandLine::parse(split(line));
      // Reached when parse returns instead of throwing. It is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const app::UsageError& e) {
      // A substring is enough: '12x' checks that the refused value is quoted back, whatever the
      // words around it.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace

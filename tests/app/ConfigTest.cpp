/*
 * Checks how app::Config is read from JSON, laid over by a second file and handed to
 * engine::Settings. Values go from a file or parsed JSON into the typed fields, and publish then
 * makes them readable by dotted key, along with keys that Config has no field for. Refused input
 * throws app::ConfigError, whose text names the file and the JSON path. Unknown keys and lost
 * fonts are only logged, so the tests that expect such lines hold a log Capture while they load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "app/Config.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

namespace {

TEST(ConfigTest, TheShippedFileLoadsAndReachesTheSettingsByKey) {
  // The path starts at the source folder set by the build, so the test doesn't depend on the
  // working folder.
  app::Config c = app::Config::load(std::string(BUSGAME_SOURCE_DIR) + "/assets/config/default.json");
  EXPECT_EQ(c.windowWidth, 1280);
  // This and the other fixed numbers follow default.json and must change along with it.
  EXPECT_EQ(c.adNetwork.testDevices.size(), 5u);
  engine::Settings s;
  c.publish(s);
  EXPECT_EQ(s.getString("links.privacyPolicy"), c.links.privacyPolicy);
  EXPECT_EQ(s.getInt("window.height"), 720);
  EXPECT_EQ(s.getStringList("ads.network.testDevices"), c.adNetwork.testDevices);
  // One list is reachable in two ways: whole by its key, or one entry by a zero-based index, so
  // [1] is the second device.
  EXPECT_EQ(s.getString("ads.network.testDevices[1]"), c.adNetwork.testDevices[1]);
  EXPECT_TRUE(s.getBool("ads.videoNetwork.testMode"));
  // Wrong kind or missing: the default.
  EXPECT_EQ(s.getInt("links.privacyPolicy", -1), -1);
  EXPECT_EQ(s.getString("no.such.key", "fallback"), "fallback");
}

TEST(ConfigTest, PartialFileKeepsDefaultsAndUnknownKeysReachTheSettings) {
  // Must exist before fromJson runs, since the warning about "audio" is logged during the load.
  engine::log::Capture quiet;
  auto j =
      nlohmann::json::parse(R"({"window": {"width": 640}, "audio": {"volume": 0.5}, "font": "fonts/a.ttf"})");
  app::Config c = app::Config::fromJson(j, "my.json", "/game/assets");
  EXPECT_EQ(c.windowWidth, 640);
  EXPECT_EQ(c.windowHeight, 720);
  // The relative path is joined to the assets folder given as the third argument.
  EXPECT_EQ(c.font, "/game/assets/fonts/a.ttf");
  EXPECT_TRUE(quiet.contains("my.json: \"$.audio\": unknown setting"));
  engine::Settings s;
  c.publish(s);
  // Config has no field for the volume, yet publish passes it on under its dotted path.
  EXPECT_FLOAT_EQ(s.getFloat("audio.volume"), 0.5f);
  EXPECT_EQ(s.getInt("window.width"), 640);
}

TEST(ConfigTest, BadValuesNameTheFileAndJsonPath) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([1, 2])", "bad.json: $: expected an object"},
      {R"({"window": {"width": "wide"}})",
       "bad.json: $.window.width: expected a whole number, found a string"},
      {R"({"window": {"height": 0}})", "bad.json: $.window.height: expected 1..16384"},
      {R"({"window": 3})", "bad.json: $.window: expected an object"},
      {R"({"ads": {"network": {"testDevices": ["A", 2]}}})",
       "bad.json: $.ads.network.testDevices: expected a list"},
      {R"({"ads": {"videoNetwork": {"testMode": 1}}})",
       "$.ads.videoNetwork.testMode: expected true or false"},
      {R"({"font": ""})", "bad.json: $.font: expected the path of a TrueType font"},
      {R"({"ads": {"local": {"fill": "often"}}})",
       "bad.json: $.ads.local.fill: expected always, never or a fill rate 0..1, found 'often'"},
      {R"({"ads": {"local": {"loadSeconds": -2}}})",
       "bad.json: $.ads.local.loadSeconds: expected 0..600 seconds"},
      {R"({"ads": {"local": {"rewardAmount": -1}}})",
       "$.ads.local.rewardAmount: expected an amount of 0 or more"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      // Every row is well-formed JSON, so the refusal comes from fromJson checking kinds and
      // ranges, not from the parser.
      app::Config::fromJson(nlohmann::json::parse(text), "bad.json");
      ADD_FAILURE() << "accepted";
    } catch (const app::ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(ConfigTest, UnreadableOrMalformedFileNamesIt) {
  try {
    app::Config::load(std::string(BUSGAME_TEST_DIR) + "/fixtures/scenes/no_such_config.json");
    ADD_FAILURE() << "accepted";
  } catch (const app::ConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_config.json: cannot open"), std::string::npos) << e.what();
  }
}

// The player's settings over the defaults: what the layer sets wins, the rest
// (unknown keys of either file included) stays; a bad value names the layer.
TEST(ConfigTest, APlayersFileIsLaidOverTheDefaults) {
  testtmp::TempDir dir("config");
  engine::log::Capture quiet;
  // The unnamed stream is closed at the end of this statement, so the file is complete on disk
  // before layer reads it.
  std::ofstream(dir / "mine.json") << R"({"window": {"height": 600}, "render": {"quality": "low"},
                                          "audio": {"music": 0.2}, "boldFont": "fonts/b.ttf"})";
  // No assets folder is given here; the one passed to layer below is what resolves the font paths.
  app::Config c = app::Config::fromJson(
      nlohmann::json::parse(R"({"window": {"width": 640}, "audio": {"volume": 0.5}})"), "default.json");
  c.layer(dir / "mine.json", "/game/assets");
  EXPECT_EQ(c.windowWidth, 640);
  EXPECT_EQ(c.windowHeight, 600);
  EXPECT_EQ(c.render.quality, "low");
  EXPECT_EQ(c.boldFont, "/game/assets/fonts/b.ttf");
  // Neither file sets the font, yet layering still resolves the built-in relative path against the
  // assets folder.
  EXPECT_EQ(c.font, "/game/assets/" + app::Config().font);
  engine::Settings s;
  c.publish(s);
  EXPECT_FLOAT_EQ(s.getFloat("audio.volume"), 0.5f);
  EXPECT_FLOAT_EQ(s.getFloat("audio.music"), 0.2f);
  // "audio" stands in both default.json and mine.json, which makes two warnings. A third would
  // mean the merged result was checked for unknown keys again.
  EXPECT_EQ(quiet.count("\"$.audio\": unknown setting"),
            2u);  // once for each file, not again for the two together

  std::ofstream(dir / "bad.json") << R"({"window": {"width": 0}})";
  try {
    // The width of 0 is below the minimum of 1, and the message must name this layer's file, not
    // default.json.
    c.layer(dir / "bad.json");
    ADD_FAILURE() << "accepted";
  } catch (const app::ConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.json: $.window.width: expected 1..16384"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(c.windowWidth, 640);  // a refused layer changes nothing
}

// A font path a player's file kept from an older install: a file that is
// there is used as it stands, one that is gone falls back to the shipped
// font with one warning naming it, and a relative one is an asset.
TEST(ConfigTest, AStoredFontPathIsUsedWhileItsFileIsThere) {
  testtmp::TempDir dir("config-font");
  std::ofstream(dir / "mine.ttf") << "font";
  // gone.ttf is never created, so its absolute path points at nothing, like a font from a removed
  // install.
  const std::string mine = (dir / "mine.ttf").string(), gone = (dir / "gone.ttf").string();
  engine::log::Capture log;
  // Each inner pair becomes a key and its value, so this is a JSON object with two settings.
  app::Config c = app::Config::fromJson({{"font", mine}, {"boldFont", gone}}, "mine.json", "/game/assets");
  EXPECT_EQ(c.font, mine);
  EXPECT_EQ(c.boldFont, "/game/assets/" + app::Config().boldFont);
  // A count of one also shows that the font that exists caused no warning.
  ASSERT_EQ(log.count("no font at"), 1u);
  EXPECT_TRUE(
      log.contains("mine.json: $.boldFont: no font at " + gone + "; using " + app::Config().boldFont));
  EXPECT_EQ(app::Config::fromJson({{"font", "fonts/other.ttf"}}, "mine.json", "/game/assets").font,
            "/game/assets/fonts/other.ttf");
}

}  // namespace

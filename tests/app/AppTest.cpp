// The real binary, run as a player or CI would: exit statuses and messages.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "GameEnv.h"
#include "busgame/Version.h"
#include "platform/render/ImageFile.h"

namespace {

namespace fs = std::filesystem;

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir =
        fs::temp_directory_path() / ("busgame-apptest-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Runs the game headless with its data in the temp folder; returns the exit status.
  // In sanitizer builds the GL driver's own allocations at exit would read as
  // leaks and change the status; the in-process tests still check ours.
  int run(const std::string& args) {
    std::string cmd = testtmp::gameEnv(m_dir) + "ASAN_OPTIONS=detect_leaks=0 '" + BUSGAME_BINARY +
                      "' --headless --data-dir '" + (m_dir / "data").string() + "' " + args + " >'" +
                      (m_dir / "out.txt").string() + "' 2>'" + (m_dir / "err.txt").string() + "'";
    int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string read(const char* name) const {
    std::ifstream in(m_dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string err() const { return read("err.txt"); }
  std::string fixture(const std::string& rel) const {
    return std::string(BUSGAME_TEST_DIR) + "/fixtures/" + rel;
  }

  fs::path m_dir;
};

TEST_F(AppTest, PlaysTheBuildListHeadlessAndSavesInTheDataDir) {
  EXPECT_EQ(run("--frames 120 --seed 7"), 0) << err();
  EXPECT_TRUE(fs::exists(m_dir / "data" / "prefs.sqlite3"));
}

TEST_F(AppTest, ScreenshotOfTheLastFrame) {
  fs::path shot = m_dir / "shot.png";
  ASSERT_EQ(run("--frames 2 --size 320x200 --screenshot '" + shot.string() + "'"), 0) << err();
  EXPECT_GT(fs::file_size(shot), 0u);
}

// The first start paints the UI atlas and makes the sounds; later starts read
// them from the cache folder, and a damaged cache is made again.
// Each way the menu looks exactly the same.
TEST_F(AppTest, ALaterStartAndADamagedCacheDrawTheSameMenuAsTheFirst) {
  auto shot = [&](const char* name) {
    const fs::path file = m_dir / name;
    EXPECT_EQ(run("--scene MainMenu --frames 5 --seed 7 --size 320x200 --screenshot '" + file.string() + "'"),
              0)
        << err();
    return read(name);
  };
  const std::string first = shot("first.png");
  ASSERT_FALSE(first.empty());
  const fs::path atlas = m_dir / "cache" / "busgame" / "sprite-atlas.bin";
  ASSERT_TRUE(fs::exists(atlas));
  EXPECT_EQ(shot("later.png"), first);
  fs::resize_file(atlas, fs::file_size(atlas) / 2);
  EXPECT_EQ(shot("damaged.png"), first);
}

// The browser's GL on the desktop: the menu and the first level draw on an
// OpenGL ES 3.0 context (GLSL ES 3.00 shaders) with no GL error, and look as
// they do on GL 3.3 core.
TEST_F(AppTest, TheMenuAndLevelOneDrawOnOpenGlEs30AsOnGl33) {
  for (const char* screen : {"--scene MainMenu --frames 5", "--scene GamePlay --level 0 --frames 90"}) {
    SCOPED_TRACE(screen);
    std::optional<engine::PixelImage> shots[2];
    for (int es = 0; es < 2; ++es) {
      const fs::path file = m_dir / (es ? "es.png" : "core.png");
      ASSERT_EQ(run(std::string(screen) + (es ? " --gles" : "") +
                    " --verbose --seed 7 --size 320x180 --screenshot '" + file.string() + "'"),
                0)
          << err();
      const std::string log = err();
      if (log.find("without an OpenGL context") != std::string::npos) GTEST_SKIP() << "no GL context here";
      EXPECT_NE(log.find(es ? "OpenGL ES 3.0 (OpenGL ES 3." : "OpenGL 3.3 core ("), std::string::npos) << log;
      EXPECT_EQ(log.find("OpenGL error"), std::string::npos) << log;
      EXPECT_EQ(log.find("does not compile"), std::string::npos) << log;
      shots[es] = engine::ImageFile::read(file);
      ASSERT_TRUE(shots[es]);
    }
    ASSERT_EQ(shots[0]->rgba.size(), shots[1]->rgba.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < shots[0]->rgba.size(); ++i)
      sum += std::abs(shots[0]->rgba[i] - shots[1]->rgba[i]);
    // They differ in a few edge pixels (about 0.05 of a step per channel).
    EXPECT_LT(sum / double(shots[0]->rgba.size()), 0.5);
  }
}

// Where a run's files go: saves in the data folder, generated content in the
// cache folder (an earlier build's copy in the data folder is removed), the
// log in the state folder with every line, while the terminal shows only what
// went wrong; the player's settings file is laid over the defaults.
TEST_F(AppTest, EachKindOfFileGoesToItsOwnFolder) {
  fs::create_directories(m_dir / "data" / "cache");
  std::ofstream(m_dir / "data" / "cache" / "sprite-atlas.bin") << "an earlier build's atlas";
  fs::create_directories(m_dir / "config" / "busgame");
  std::ofstream(m_dir / "config" / "busgame" / "settings.json")
      << R"({"window": {"width": 333, "height": 222}})";
  const fs::path shot = m_dir / "shot.png";
  ASSERT_EQ(run("--level 0 --scene GamePlay --frames 3 --screenshot '" + shot.string() + "'"), 0) << err();

  EXPECT_TRUE(fs::exists(m_dir / "data" / "prefs.sqlite3"));
  EXPECT_FALSE(fs::exists(m_dir / "data" / "cache"));
  EXPECT_TRUE(fs::exists(m_dir / "cache" / "busgame" / "sprite-atlas.bin"));
  // The PNG's header holds its size: the player's window size won.
  std::ifstream png(shot, std::ios::binary);
  unsigned char head[24] = {};
  png.read(reinterpret_cast<char*>(head), sizeof head);
  EXPECT_EQ((head[18] << 8) | head[19], 333);
  EXPECT_EQ((head[22] << 8) | head[23], 222);

  const std::string log = read("state/busgame/busgame.log");
  EXPECT_NE(log.find(" debug   Total Parking Points = "), std::string::npos) << log;
  EXPECT_NE(log.find(" info    settings: "), std::string::npos) << log;
  EXPECT_EQ(err().find("Total Parking Points"), std::string::npos) << err();
}

TEST_F(AppTest, ScriptOutcomesAreExitStatuses) {
  EXPECT_EQ(run("--script '" + fixture("scripts/passing.script") + "'"), 0) << err();
  EXPECT_EQ(run("--script '" + fixture("scripts/failing.script") + "'"), 1);
  EXPECT_NE(err().find("failing.script:4: expect-int ScriptTestInt 4: found 3"), std::string::npos) << err();
  EXPECT_EQ(run("--script '" + fixture("scripts/unknown.script") + "'"), 2);
  EXPECT_NE(err().find("unknown.script:2: jump PlayerCar: unknown command 'jump'"), std::string::npos)
      << err();
  EXPECT_EQ(run("--script '" + fixture("scripts/passing.script") + "' --frames 3"), 1);
  EXPECT_NE(err().find("stopped by --frames 3"), std::string::npos) << err();
}

TEST_F(AppTest, BadInputExitsTwoNamingTheProblem) {
  EXPECT_EQ(run("--scene '" + fixture("scenes/malformed.json") + "'"), 2);
  EXPECT_NE(err().find("malformed.json: $.objects[1].position[1]: expected a number"), std::string::npos)
      << err();

  EXPECT_EQ(run("--frames ten"), 2);
  EXPECT_NE(err().find("--frames expects a whole number"), std::string::npos) << err();

  std::ofstream(m_dir / "bad.json") << R"({"window": {"width": "wide"}})";
  EXPECT_EQ(run("--config '" + (m_dir / "bad.json").string() + "'"), 2);
  EXPECT_NE(err().find("bad.json: $.window.width: expected a whole number"), std::string::npos) << err();

  EXPECT_EQ(run("--scene NoSuchScene"), 2);
  EXPECT_NE(err().find("no scene named 'NoSuchScene'"), std::string::npos) << err();
}

// A broken level template, met when a run started on the gameplay scene
// builds that level, stops the run with one line naming the template.
TEST_F(AppTest, ABrokenLevelStopsARunStartedOnItWithStatusTwo) {
  const fs::path assets = m_dir / "assets";
  fs::copy(fs::path(BUSGAME_TEST_DIR) / ".." / "assets", assets, fs::copy_options::recursive);
  const fs::path level = assets / "templates" / "levels" / "level_05.json";
  std::string text;
  {
    std::ifstream in(level);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  struct Case {
    std::string content;
    const char* said;
  };
  std::string renamed = text;
  renamed.replace(renamed.find("\"TotalParkings\""), 15, "\"TotalParkingz\"");
  for (const Case& c : {Case{text.substr(0, text.size() / 2), "level_05.json: $: malformed JSON"},
                        Case{renamed, "level_05.json: the level has no object named \"TotalParkings\""}}) {
    std::ofstream(level) << c.content;
    EXPECT_EQ(run("--assets '" + assets.string() + "' --scene GamePlay --level 4 --frames 5"), 2) << c.said;
    EXPECT_NE(err().find(c.said), std::string::npos) << err();
  }
  // The level as shipped plays.
  std::ofstream(level) << text;
  EXPECT_EQ(run("--assets '" + assets.string() + "' --scene GamePlay --level 4 --frames 5"), 0) << err();
}

TEST_F(AppTest, HelpAndComponentList) {
  ASSERT_EQ(run("--help"), 0);
  std::string help = read("out.txt");
  for (const char* word :
       {"--headless", "--script FILE", "expect-int KEY V", "drive GAS STEER SECONDS", "Exit status"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  ASSERT_EQ(run("--version"), 0);
  EXPECT_EQ(read("out.txt"), std::string("busgame ") + BUSGAME_VERSION + "\n");
  ASSERT_EQ(run("--list-components"), 0);
  EXPECT_NE(read("out.txt").find("\n"), std::string::npos);
}

}  // namespace

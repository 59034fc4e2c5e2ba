// The picture quality of the real binary: picked once on a first start and
// stored, kept from then on, and the player's own choice wins over the pick.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GameEnv.h"
#include "platform/engine/Prefs.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;

// Each test runs the built game as a child process on a data directory of its own. The directory
// is named by process id, so test processes running side by side do not share a store.
class QualityChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("busgame-quality-" + std::to_string(::getpid()));
    // Process ids are reused, so a leftover directory could bring an already stored level, and the
    // first start would no longer be a first one.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // One headless start; returns its log.
  std::string start(const std::string& extra = "") {
    const fs::path log = m_dir / "err.txt";
    // std::system waits for the child, so the log is complete when it is read. Leak detection is
    // off because a leak report would change the exit status checked below.
    std::string cmd = testtmp::gameEnv(m_dir) + "ASAN_OPTIONS=detect_leaks=0 '" + BUSGAME_BINARY +
                      "' --headless --verbose --data-dir '" + (m_dir / "data").string() + "' --frames 1 " +
                      extra + " >/dev/null 2>'" + log.string() + "'";
    const int raw = std::system(cmd.c_str());
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which a function
    // returning a string cannot do.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Reads the level straight from the child's data directory. It is called between starts, and the
  // store is closed again before the next child opens it.
  int stored() {
    engine::Prefs::open(m_dir / "data");
    const int level = engine::Prefs::getInt(keys::QualityLevel);
    engine::Prefs::close();
    return level;
  }
  void store(int level) {
    engine::Prefs::open(m_dir / "data");
    engine::Prefs::setInt(keys::QualityLevel, level);
    engine::Prefs::close();
  }
  fs::path m_dir;
};

TEST_F(QualityChoice, AFirstStartPicksAndStoresAPresetThatLaterStartsKeep) {
  const std::string first = start();
  if (first.find("without an OpenGL context") != std::string::npos) GTEST_SKIP() << "no GL context here";
  EXPECT_NE(first.find("picture quality: "), std::string::npos) << first;
  EXPECT_NE(first.find("(picked for "), std::string::npos) << first;
  const int picked = stored();
  ASSERT_GE(picked, 1);
  ASSERT_LE(picked, 3);
  const std::string second = start();
  EXPECT_EQ(second.find("picked for"), std::string::npos) << second;
  EXPECT_EQ(stored(), picked);
}

TEST_F(QualityChoice, ThePlayersChoiceIsKeptOverTheConfigFileAndAStoredNonsenseIsPickedAgain) {
  const fs::path config = m_dir / "low.json";
  std::ofstream(config) << R"({"render": {"quality": "low"}})";
  std::string log = start("--config '" + config.string() + "'");
  if (log.find("without an OpenGL context") != std::string::npos) GTEST_SKIP() << "no GL context here";
  EXPECT_NE(log.find("picture quality: low (from the config file)"), std::string::npos) << log;
  EXPECT_EQ(stored(), 1);

  store(3);  // the player chose high in the settings
  log = start("--config '" + config.string() + "'");
  EXPECT_NE(log.find("picture quality: high (stored)"), std::string::npos) << log;
  EXPECT_EQ(stored(), 3);

  // 9 lies outside 1..3, so it is not kept as a player's choice: the config file's low applies and
  // 1 is stored over it.
  store(9);
  log = start("--config '" + config.string() + "'");
  EXPECT_NE(log.find("the stored picture quality 9 is not 1..3"), std::string::npos) << log;
  EXPECT_EQ(stored(), 1);
}

// Exit status 2 is expected here, so the command is built by hand: start() would report a status
// other than 0 as a failure. The message has to name the faulty value by its JSON path.
TEST_F(QualityChoice, AnUnknownQualityInTheConfigFileIsABadConfig) {
  const fs::path config = m_dir / "ultra.json";
  std::ofstream(config) << R"({"render": {"quality": "ultra"}})";
  std::string cmd = testtmp::gameEnv(m_dir) + "'" + BUSGAME_BINARY + "' --headless --data-dir '" +
                    (m_dir / "data").string() + "' --frames 1 --config '" + config.string() +
                    "' >/dev/null 2>'" + (m_dir / "err.txt").string() + "'";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  std::ifstream in(m_dir / "err.txt");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find("$.render.quality"), std::string::npos) << s.str();
}

}  // namespace

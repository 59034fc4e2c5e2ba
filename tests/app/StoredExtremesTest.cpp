// Every key of the catalogue at its extremes: an old build, a damaged or edited store may hold anything.
// Each scene of the build list runs 600 frames of the real game on such a store without crash or hang,
// and every value the game writes afterwards is in its range.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/engine/StoreFiles.h"
#include "state/Keys.h"
#include "state/Ranges.h"

namespace {

namespace fs = std::filesystem;

// The range of each key as the game writes it (Keys.h gives the meanings; the slider ranges are the
// shipped scenes').
struct KeyRange {
  std::string key;
  bool isFloat;
  double low, high;
};

std::vector<KeyRange> catalogue() {
  std::vector<KeyRange> all = {
      {std::string(keys::CurrentLevel), false, 0, keys::kLastLevelIndex},
      {std::string(keys::LockLevels), false, 0, keys::kLastLevelIndex},
      {std::string(keys::LastLevel), false, 1, keys::kLevelCount},
      {std::string(keys::HighScore), false, 0, INT_MAX},
      {std::string(keys::Life), false, 0, 2},
      {std::string(keys::ParkPoint), false, 0, 63},
      {std::string(keys::RestartLevel), false, 0, 63},
      {std::string(keys::Restart), false, 0, 1},
      {std::string(keys::restartlevelCopy), false, 0, keys::kLastLevelIndex},
      {std::string(keys::Rev), false, 0, 1},
      {std::string(keys::MyControls), false, 0, 1},
      {std::string(keys::UIPattern), false, 0, 1},
      {std::string(keys::shadow), false, 0, 1},
      {std::string(keys::QualityLevel), false, 1, 3},
      {std::string(keys::GameStart), false, 0, 1},
      {std::string(keys::POLICY), false, 0, 1},
      {std::string(keys::RateUS), false, 0, 1},
      {std::string(keys::GSFT), false, 0, INT_MAX},
      {std::string(keys::STARTGAME), false, 0, 1},
      {std::string(keys::RVFail), false, 0, 1},
      {std::string(keys::ads), false, 0, 1},
      {std::string(keys::SteeringMoveValue), true, 50, 100},
      {std::string(keys::AudioListenerValue), true, 0, 1},
  };
  for (int colour = 1; colour <= 5; ++colour) all.push_back({keys::unlockColorKey(colour), false, 0, 1});
  return all;
}

// One extreme for every int key and one for every float key. SQLite holds no NaN (it reads back NULL),
// so a NaN is stored as the text a tool would write.
struct Extremes {
  const char* name;
  long long intValue;
  const char* floatSql;
};
const Extremes kExtremes[] = {{"IntMinAndNaN", INT_MIN, "'nan'"},
                              {"MinusOneAndInfinity", -1, "9e999"},
                              {"ThirtyAndMinusInfinity", 30, "-9e999"},
                              {"NinetyNineAndMinusOne", 99, "-1.0"},
                              {"IntMaxAndTwo", INT_MAX, "2.0"}};

void writeStore(const fs::path& file, const Extremes& e) {
  std::string sql =
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float')), value "
      "NOT "
      "NULL);";
  for (const KeyRange& k : catalogue())
    sql += "INSERT INTO prefs VALUES ('" + k.key + "', '" + (k.isFloat ? "float" : "int") + "', " +
           (k.isFloat ? std::string(e.floatSql) : std::to_string(e.intValue)) + ");";
  enginetest::execSql(file, sql);
}

struct Row {
  int type;
  double value;
};

std::map<std::string, Row> rowsOf(const fs::path& file) {
  std::map<std::string, Row> rows;
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW)
    rows[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = {sqlite3_column_type(s, 1),
                                                                      sqlite3_column_double(s, 1)};
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

// Starts the game headless without GL (quick) on one scene for 600 frames; killed after 60 s as hung.
pid_t startGame(const fs::path& dataDir, const std::string& scene, const fs::path& errFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int out = ::open("/dev/null", O_WRONLY);
    dup2(err, 2);
    dup2(out, 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    alarm(60);
    execl(BUSGAME_BINARY, BUSGAME_BINARY, "--headless", "--frames", "600", "--seed", "3", "--ads", "always",
          "--scene", scene.c_str(), "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
    _exit(91);
  }
  return pid;
}

class StoredExtremes : public ::testing::TestWithParam<Extremes> {};

TEST_P(StoredExtremes, EverySceneRunsAndWritesOnlyValuesInRange) {
  testtmp::TempDir tmp("extremes");
  const std::vector<std::string> scenes = {"Splash", "MainMenu", "LevelSelection", "BodyShop", "GamePlay"};
  // The scenes run side by side, each on its own copy of the store.
  std::vector<pid_t> runs;
  fs::create_directories(tmp / "stored");
  writeStore(tmp / "stored" / "prefs.sqlite3", GetParam());
  const std::map<std::string, Row> stored = rowsOf(tmp / "stored" / "prefs.sqlite3");
  for (const std::string& scene : scenes) {
    fs::create_directories(tmp / scene);
    fs::copy_file(tmp / "stored" / "prefs.sqlite3", tmp / scene / "prefs.sqlite3");
    runs.push_back(startGame(tmp / scene, scene, tmp / (scene + ".err")));
  }
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    int raw = 0;
    waitpid(runs[i], &raw, 0);
    std::ifstream in(tmp / (scenes[i] + ".err"));
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
        << scenes[i] << (WIFSIGNALED(raw) ? " killed by signal " + std::to_string(WTERMSIG(raw)) : "") << "\n"
        << err;
    const std::map<std::string, Row> after = rowsOf(tmp / scenes[i] / "prefs.sqlite3");
    // The gameplay scene's start step ran: it resets the gear and counts the tutorial it showed.
    if (scenes[i] == "GamePlay") {
      EXPECT_EQ(after.count(std::string(keys::Rev)) == 1 ? after.at(std::string(keys::Rev)).value : -1.0,
                0.0);
    }
    for (const KeyRange& k : catalogue()) {
      auto was = stored.find(k.key);
      auto now = after.find(k.key);
      if (now == after.end()) continue;
      const bool written = was == stored.end() || was->second.type != now->second.type ||
                           !(was->second.value == now->second.value);
      if (!written) continue;
      EXPECT_EQ(now->second.type, k.isFloat ? SQLITE_FLOAT : SQLITE_INTEGER) << scenes[i] << " " << k.key;
      EXPECT_TRUE(std::isfinite(now->second.value) && now->second.value >= k.low &&
                  now->second.value <= k.high)
          << scenes[i] << " wrote " << k.key << " = " << now->second.value;
    }
  }
}

void PrintTo(const Extremes& e, std::ostream* os) { *os << e.name; }

INSTANTIATE_TEST_SUITE_P(, StoredExtremes, ::testing::ValuesIn(kExtremes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

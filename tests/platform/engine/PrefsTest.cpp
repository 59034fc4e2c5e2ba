#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <bit>
#include <cctype>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on the file through a connection of its own, as another tool would.
void execSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// prefs.sqlite3.corrupt-20261223T045900Z: the UTC time of the move.
bool isAsideName(const std::string& name) {
  const std::string prefix = "prefs.sqlite3.corrupt-";
  if (name.size() != prefix.size() + 16 || name.rfind(prefix, 0) != 0) return false;
  for (std::size_t i = 0; i < 16; ++i) {
    const char c = name[prefix.size() + i];
    const bool ok = i == 8 ? c == 'T' : i == 15 ? c == 'Z' : std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (!ok) return false;
  }
  return true;
}

constexpr const char* kStoreTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float')), "
    "value NOT NULL);";

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    Prefs::close();
    fs::remove_all(m_dir);
  }
  fs::path file() const { return m_dir / "prefs.sqlite3"; }
  void reopen() {
    Prefs::close();
    engine::log::Capture quiet;
    ASSERT_TRUE(Prefs::open(m_dir));
    EXPECT_TRUE(quiet.lines().empty()) << quiet.lines().front();
  }
  // Files in the folder whose name starts with `prefix`.
  std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(m_dir))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
  }

  fs::path m_dir;
};

TEST_F(PrefsTest, ValuesSurviveCloseAndReopenExactly) {
  const std::vector<std::pair<std::string, int>> ints = {{"Zero", 0},      {"Minus", -1}, {"Max", INT_MAX},
                                                         {"Min", INT_MIN}, {"", 42},      {"Ünïcode key", 7}};
  const std::vector<std::pair<std::string, float>> floats = {
      {"Tenth", 0.1f},
      {"Negative", -2.5f},
      {"Largest", std::numeric_limits<float>::max()},
      {"Tiny", std::numeric_limits<float>::denorm_min()},
      {"MinusZero", -0.0f}};
  ASSERT_TRUE(Prefs::open(m_dir));
  EXPECT_EQ(Prefs::path(), file());
  for (const auto& [key, value] : ints) Prefs::setInt(key, value);
  for (const auto& [key, value] : floats) Prefs::setFloat(key, value);
  Prefs::setInt("Overwritten", 1);
  Prefs::setInt("Overwritten", 2);

  reopen();
  for (const auto& [key, value] : ints) EXPECT_EQ(Prefs::getInt(key), value) << key;
  for (const auto& [key, value] : floats)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Prefs::getFloat(key)), std::bit_cast<std::uint32_t>(value)) << key;
  EXPECT_EQ(Prefs::getInt("Overwritten"), 2);
}

TEST_F(PrefsTest, AbsentKeysAndKeysOfTheOtherKindReadTheDefault) {
  // The same rules hold for the memory-only store and, after a reopen, for the file.
  for (bool onFile : {false, true}) {
    SCOPED_TRACE(onFile ? "file" : "memory");
    if (onFile) {
      ASSERT_TRUE(Prefs::open(m_dir));
    } else {
      Prefs::openInMemory();
    }
    EXPECT_EQ(Prefs::getInt("Never"), 0);
    EXPECT_EQ(Prefs::getInt("Never", -5), -5);
    EXPECT_EQ(Prefs::getFloat("Never"), 0.0f);

    Prefs::setInt("AnInt", 3);
    Prefs::setFloat("AFloat", 0.75f);
    Prefs::setInt("Switched", 9);
    Prefs::setFloat("Switched", 1.5f);  // a write of the other kind replaces the value and its kind
    if (onFile) reopen();

    EXPECT_EQ(Prefs::getInt("AnInt", 11), 3);
    EXPECT_EQ(Prefs::getFloat("AnInt"), 0.0f);
    EXPECT_EQ(Prefs::getFloat("AFloat"), 0.75f);
    EXPECT_EQ(Prefs::getInt("AFloat"), 0);
    EXPECT_EQ(Prefs::getInt("AFloat", 11), 11);
    EXPECT_EQ(Prefs::getFloat("Switched"), 1.5f);
    EXPECT_EQ(Prefs::getInt("Switched", 11), 11);
    Prefs::close();
  }
}

TEST_F(PrefsTest, MemoryOnlyStoreIsEmptyAfterCloseAndNeverReachesTheFile) {
  ASSERT_TRUE(Prefs::open(m_dir));
  Prefs::setInt("Kept", 1);
  Prefs::close();
  EXPECT_EQ(Prefs::path(), fs::path());
  EXPECT_EQ(Prefs::getInt("Kept"), 0);
  Prefs::setInt("NotKept", 2);
  EXPECT_EQ(Prefs::getInt("NotKept"), 2);

  reopen();
  EXPECT_EQ(Prefs::getInt("Kept"), 1);
  EXPECT_EQ(Prefs::getInt("NotKept"), 0);
}

TEST_F(PrefsTest, TheThreeRestartKeysStayDistinct) {
  EXPECT_EQ(keys::Restart, "Restart");
  EXPECT_EQ(keys::RestartLevel, "RestartLevel");
  EXPECT_EQ(keys::restartlevelCopy, "restartlevel");
  ASSERT_TRUE(Prefs::open(m_dir));
  Prefs::setInt(keys::Restart, 1);
  Prefs::setInt(keys::RestartLevel, 4);
  Prefs::setInt(keys::restartlevelCopy, 17);
  Prefs::setInt(keys::Restart, 0);
  reopen();
  EXPECT_EQ(Prefs::getInt(keys::Restart, -1), 0);
  EXPECT_EQ(Prefs::getInt(keys::RestartLevel), 4);
  EXPECT_EQ(Prefs::getInt(keys::restartlevelCopy), 17);
  EXPECT_EQ(Prefs::getInt("restartLevel", -1), -1);
}

TEST(KeysTest, UnlockColorKeyIsThePrefixAndTheDecimalIndex) {
  EXPECT_EQ(keys::unlockColorKey(1), "UnlockColor1");
  EXPECT_EQ(keys::unlockColorKey(3), "UnlockColor3");
  EXPECT_EQ(keys::unlockColorKey(10), "UnlockColor10");
}

// A store that cannot be used is moved aside untouched, reported once, and replaced by a working one.
struct BrokenStore {
  const char* name;
  const char* reason;  // part of the log line
  std::function<void(const fs::path& file)> make;
};

void PrintTo(const BrokenStore& store, std::ostream* out) { *out << store.name; }

class PrefsBrokenStoreTest : public PrefsTest, public ::testing::WithParamInterface<BrokenStore> {};

TEST_P(PrefsBrokenStoreTest, IsMovedAsideAndReplacedByAnEmptyStore) {
  GetParam().make(file());
  const std::string original = readBytes(file());
  const std::string originalWal = readBytes(file().string() + "-wal");

  engine::log::Capture cap;
  ASSERT_TRUE(Prefs::open(m_dir));
  EXPECT_EQ(Prefs::getInt("Life", -1), -1);
  EXPECT_EQ(Prefs::getFloat("Volume"), 0.0f);

  // The store itself; the files that belong to it (its log and index) sit next to it.
  std::vector<fs::path> aside = filesStartingWith("prefs.sqlite3.corrupt-");
  std::erase_if(aside, [](const fs::path& p) { return !isAsideName(p.filename().string()); });
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readBytes(aside[0]), original);
  EXPECT_EQ(readBytes(aside[0].string() + "-wal"), originalWal);

  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].find('\n'), std::string::npos);
  const std::string& line = cap.lines()[0];
  EXPECT_EQ(line.rfind("error: ", 0), 0u) << line;
  EXPECT_NE(line.find(file().string()), std::string::npos) << line;
  EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
  EXPECT_NE(line.find(aside[0].string()), std::string::npos) << line;

  Prefs::setInt("Life", 2);
  reopen();
  EXPECT_EQ(Prefs::getInt("Life"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsBrokenStoreTest,
    ::testing::Values(
        BrokenStore{
            "GarbageBytes", "is not a database",
            [](const fs::path& file) { writeBytes(file, std::string(3000, '\x5a') + "not a store"); }},
        BrokenStore{"GarbageWithLog", "is not a database",
                    [](const fs::path& file) {
                      writeBytes(file,
                                 "garbage main file, long enough to hold a header......................");
                      writeBytes(file.string() + "-wal", "garbage log");
                    }},
        BrokenStore{"DamagedPage", "failed its integrity check",
                    [](const fs::path& file) {
                      ASSERT_TRUE(Prefs::open(file.parent_path()));
                      for (int i = 0; i < 400; ++i) Prefs::setInt("Key" + std::to_string(i), i);
                      Prefs::close();
                      std::string bytes = readBytes(file);
                      ASSERT_GT(bytes.size(), 8192u);
                      for (std::size_t i = 4096 + 8; i < 4096 + 600; ++i) bytes[i] = '\xff';
                      writeBytes(file, bytes);
                    }},
        BrokenStore{
            "WrongTableShape", "wrong shape (columns: key TEXT, value INTEGER)",
            [](const fs::path& file) {
              execSql(file,
                      "CREATE TABLE prefs(key TEXT, value INTEGER); INSERT INTO prefs VALUES('Life', 3);");
            }},
        BrokenStore{"PrefsIsAView", "holds a 'prefs' view",
                    [](const fs::path& file) { execSql(file, "CREATE VIEW prefs AS SELECT 1 AS key;"); }}),
    [](const ::testing::TestParamInfo<BrokenStore>& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, RowsWithUnusableValuesAreSkippedWithAWarning) {
  execSql(file(),
          std::string(kStoreTable) +
              "INSERT INTO prefs VALUES ('GoodInt', 'int', 5), ('GoodFloat', 'float', 2.5),"
              " ('TextInt', 'int', 'five'), ('RealInt', 'int', 1.5), ('HugeInt', 'int', 4294967296),"
              " ('IntFloat', 'float', 3), ('InfFloat', 'float', 9e999), ('HugeFloat', 'float', 1e300),"
              " ('BlobInt', 'int', x'01');");
  // A table made without the kind check can still hold rows of a kind the game never writes.
  execSql(file(),
          "PRAGMA writable_schema = ON;"
          "UPDATE sqlite_schema SET sql = replace(sql, 'CHECK (kind IN (''int'',''float''))', '')"
          " WHERE name = 'prefs';");
  execSql(file(), "INSERT INTO prefs VALUES ('StringKind', 'string', 1);");

  engine::log::Capture cap;
  ASSERT_TRUE(Prefs::open(m_dir));
  EXPECT_EQ(Prefs::getInt("GoodInt"), 5);
  EXPECT_EQ(Prefs::getFloat("GoodFloat"), 2.5f);
  const char* skipped[] = {"TextInt",  "RealInt",   "HugeInt", "IntFloat",
                           "InfFloat", "HugeFloat", "BlobInt", "StringKind"};
  for (const char* key : skipped) {
    EXPECT_EQ(Prefs::getInt(key, -1), -1) << key;
    EXPECT_EQ(Prefs::getFloat(key), 0.0f) << key;
    EXPECT_EQ(cap.count(std::string("warning: Prefs: skipped \"") + key + "\" in " + file().string()), 1u)
        << key;
  }
  EXPECT_EQ(cap.lines().size(), std::size(skipped));
  EXPECT_TRUE(filesStartingWith("prefs.sqlite3.corrupt-").empty());

  // The skipped rows stay in the file; the store stays usable and writing a skipped key repairs its row.
  Prefs::setInt("TextInt", 6);
  Prefs::close();
  cap.clear();
  ASSERT_TRUE(Prefs::open(m_dir));
  EXPECT_EQ(Prefs::getInt("TextInt"), 6);
  EXPECT_EQ(Prefs::getInt("GoodInt"), 5);
  EXPECT_FALSE(cap.contains("\"TextInt\""));
  EXPECT_EQ(cap.lines().size(), std::size(skipped) - 1);
}

TEST_F(PrefsTest, AFailedWriteIsReportedAndKeptForThisRunOnly) {
  ASSERT_TRUE(Prefs::open(m_dir));
  Prefs::setInt("HighScore", 100);
  // Stands in for a full disk: from now on every write of a row is refused.
  execSql(
      file(),
      "CREATE TRIGGER refuseInsert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
      "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
  {
    engine::log::Capture cap;
    Prefs::setInt("HighScore", 300);
    Prefs::setFloat("AudioListenerValue", 1.0f);
    EXPECT_EQ(cap.count("error: Prefs: could not store \"HighScore\""), 1u);
    EXPECT_EQ(cap.count("error: Prefs: could not store \"AudioListenerValue\""), 1u);
    EXPECT_TRUE(cap.contains("disk is full"));
    EXPECT_EQ(cap.lines().size(), 2u);
  }
  EXPECT_EQ(Prefs::getInt("HighScore"), 300);
  EXPECT_EQ(Prefs::getFloat("AudioListenerValue"), 1.0f);

  reopen();
  EXPECT_EQ(Prefs::getInt("HighScore"), 100);
  EXPECT_EQ(Prefs::getFloat("AudioListenerValue"), 0.0f);
}

TEST_F(PrefsTest, AnUnusableDataFolderLeavesTheStoreInMemory) {
  const fs::path notAFolder = m_dir / "file";
  writeBytes(notAFolder, "x");
  engine::log::Capture cap;
  EXPECT_FALSE(Prefs::open(notAFolder / "data"));
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_TRUE(cap.contains("error: Prefs: cannot create the data folder " + (notAFolder / "data").string()));
  EXPECT_EQ(Prefs::path(), fs::path());
  Prefs::setInt("Life", 1);
  EXPECT_EQ(Prefs::getInt("Life"), 1);
  EXPECT_EQ(readBytes(notAFolder), "x");
}

}  // namespace

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/engine/ChildProcess.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/SqliteStore.h"
#include "platform/engine/StoreFiles.h"
#include "platform/engine/World.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using enginetest::inChild;
using enginetest::kNobody;

using enginetest::execSql;
using enginetest::readBytes;
using enginetest::writeBytes;

// Leaves the log of a write behind, as a killed process would: the connection closes without folding
// the log into the file.
void writeAndLeaveLog(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
  ASSERT_TRUE(fs::exists(file.string() + "-wal"));
}

// One line per log line, then one per value read ("Life=3"), as a child reports them.
std::string report(const engine::log::Capture& cap, std::initializer_list<const char*> keys) {
  std::string out;
  for (const std::string& line : cap.lines()) out += "log " + line + "\n";
  for (const char* key : keys) out += std::string(key) + "=" + std::to_string(Prefs::getInt(key, -1)) + "\n";
  out += std::string("saving=") + (Prefs::saving() ? "yes" : "no") + "\n";
  return out;
}

// In a child: opens the store in `dir`, writes HighScore 900 and reports
// whether it opened, then the log and the values as report() gives them.
std::string openAndWriteHighScore(const fs::path& dir) {
  engine::log::Capture cap;
  const bool opened = Prefs::open(dir);
  Prefs::setInt("HighScore", 900);
  std::string r =
      std::string("opened=") + (opened ? "yes" : "no") + "\n" + report(cap, {"HighScore", "Life"});
  Prefs::close();
  return r;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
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
    engine::SqliteStore::setAfterRenameHook(nullptr);
    fs::permissions(m_dir, fs::perms::owner_all);
    fs::remove_all(m_dir);
  }
  fs::path file() const { return m_dir / "prefs.sqlite3"; }
  void reopen() {
    Prefs::close();
    engine::log::Capture quiet;
    ASSERT_TRUE(Prefs::open(m_dir));
    EXPECT_TRUE(quiet.lines().empty()) << quiet.lines().front();
  }
  // A store holding the given ints, closed.
  void makeStore(std::initializer_list<std::pair<const char*, int>> values) {
    ASSERT_TRUE(Prefs::open(m_dir));
    for (const auto& [key, value] : values) Prefs::setInt(key, value);
    Prefs::close();
  }
  std::vector<fs::path> asideFiles() const { return filesStartingWith("prefs.sqlite3.corrupt-"); }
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

// The browser's journal (no shared memory there), tried on the desktop's files.
class PrefsRollbackJournalTest : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    engine::SqliteStore::setJournal(engine::SqliteStore::Journal::ExclusiveRollback);
  }
  void TearDown() override {
    PrefsTest::TearDown();
    engine::SqliteStore::setJournal(m_was);
  }
  engine::SqliteStore::Journal m_was = engine::SqliteStore::journal();
};

TEST_F(PrefsRollbackJournalTest, ValuesSurviveReopenWithNoLogOrIndexAndTheEmptiedJournalIsTheStoresOwn) {
  ASSERT_TRUE(Prefs::open(m_dir));
  Prefs::setInt("Life", 3);
  Prefs::setFloat("AudioListenerValue", 0.25f);
  Prefs::setInt("Life", 4);
  EXPECT_FALSE(fs::exists(file().string() + "-wal"));
  EXPECT_FALSE(fs::exists(file().string() + "-shm"));
  // What a tab closed in play leaves: no journal, or an empty one the next start passes over.
  const fs::path journal = file().string() + "-journal";
  EXPECT_EQ(fs::exists(journal) ? fs::file_size(journal) : 0u, 0u);
  Prefs::checkpoint();  // nothing to fold, and no error for it
  // Opened again with no line: the journal left beside the store is not taken for another file's.
  reopen();
  reopen();
  EXPECT_EQ(Prefs::getInt("Life"), 4);
  EXPECT_EQ(Prefs::getFloat("AudioListenerValue"), 0.25f);
  Prefs::close();
  EXPECT_EQ(readBytes(file())[18], 1) << "a rollback-journal file (2 would be WAL)";
  EXPECT_TRUE(filesStartingWith("prefs.sqlite3.").empty());
}

TEST_F(PrefsRollbackJournalTest, ADamagedStoreIsStillMovedAsideWithItsJournalAndANewOneTakesWrites) {
  ASSERT_TRUE(Prefs::open(m_dir));
  for (int i = 0; i < 400; ++i) Prefs::setInt("Key" + std::to_string(i), i);
  Prefs::close();
  std::string bytes = readBytes(file());
  ASSERT_GT(bytes.size(), 8192u);
  for (std::size_t i = 4096 + 8; i < 4096 + 600; ++i) bytes[i] = '\xff';
  writeBytes(file(), bytes);
  {
    engine::log::Capture cap;
    ASSERT_TRUE(Prefs::open(m_dir));
    EXPECT_EQ(cap.count("failed its integrity check"), 1u) << cap.lines().front();
  }
  ASSERT_EQ(asideFiles().size(), fs::exists(file().string() + "-journal") ? 2u : 1u);
  EXPECT_GT(Prefs::getInt("Key399"), 0) << "rows past the damage are carried";
  Prefs::setInt("Life", 2);
  reopen();
  EXPECT_EQ(Prefs::getInt("Life"), 2);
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
            "WrongTableShape",
            "is not a store of the game's (its table \"prefs\" is \"CREATE TABLE prefs(key TEXT, value "
            "INTEGER)\")",
            [](const fs::path& file) {
              execSql(file,
                      "CREATE TABLE prefs(key TEXT, value INTEGER); INSERT INTO prefs VALUES('Life', 3);");
            }},
        BrokenStore{"PrefsIsAView", "(no table \"prefs\"; an extra view \"prefs\")",
                    [](const fs::path& file) { execSql(file, "CREATE VIEW prefs AS SELECT 1 AS key;"); }},
        // Would make "RestartLevel" and "restartlevel" one row.
        BrokenStore{"CaseInsensitiveKey", "key TEXT COLLATE NOCASE PRIMARY KEY",
                    [](const fs::path& file) {
                      execSql(
                          file,
                          "CREATE TABLE prefs(key TEXT COLLATE NOCASE PRIMARY KEY, kind TEXT NOT NULL CHECK "
                          "(kind IN ('int','float')), value NOT NULL);"
                          "INSERT INTO prefs VALUES ('RestartLevel', 'int', 4);");
                    }},
        BrokenStore{"ExtraCheck", "CHECK (value > 0)",
                    [](const fs::path& file) {
                      execSql(file,
                              "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
                              "('int','float')), value NOT NULL CHECK (value > 0));"
                              "INSERT INTO prefs VALUES ('Life', 'int', 3);");
                    }},
        BrokenStore{
            "ZeroingTrigger", "an extra trigger \"zero\"",
            [](const fs::path& file) {
              execSql(file,
                      std::string(kStoreTable) +
                          "INSERT INTO prefs VALUES ('Life', 'int', 3);"
                          "CREATE TRIGGER zero AFTER INSERT ON prefs BEGIN UPDATE prefs SET value = 0; END;");
            }},
        BrokenStore{"ExtraIndex", "an extra index \"byValue\"",
                    [](const fs::path& file) {
                      execSql(file,
                              std::string(kStoreTable) + "CREATE UNIQUE INDEX byValue ON prefs(value);");
                    }},
        BrokenStore{"KeyWithoutRowid", "WITHOUT ROWID",
                    [](const fs::path& file) {
                      execSql(file,
                              "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
                              "('int','float')), value NOT NULL) WITHOUT ROWID;");
                    }},
        // Someone else's database under the store's name is never given a prefs table.
        BrokenStore{"UnrelatedDatabase", "(no table \"prefs\"; an extra table \"contacts\")",
                    [](const fs::path& file) {
                      execSql(file, "CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES ('Ann');");
                    }}),
    [](const ::testing::TestParamInfo<BrokenStore>& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, RowsWithUnusableValuesAreSkippedWithAWarning) {
  execSql(file(),
          std::string(kStoreTable) +
              "INSERT INTO prefs VALUES ('GoodInt', 'int', 5), ('GoodFloat', 'float', 2.5),"
              " ('TextInt', 'int', 'five'), ('RealInt', 'int', 1.5), ('HugeInt', 'int', 4294967296),"
              " ('IntFloat', 'float', 3), ('InfFloat', 'float', 9e999), ('HugeFloat', 'float', 1e300),"
              " ('BlobInt', 'int', x'01');");

  engine::log::Capture cap;
  ASSERT_TRUE(Prefs::open(m_dir));
  EXPECT_EQ(Prefs::getInt("GoodInt"), 5);
  EXPECT_EQ(Prefs::getFloat("GoodFloat"), 2.5f);
  const char* skipped[] = {"TextInt", "RealInt", "HugeInt", "IntFloat", "InfFloat", "HugeFloat", "BlobInt"};
  for (const char* key : skipped) {
    EXPECT_EQ(Prefs::getInt(key, -1), -1) << key;
    EXPECT_EQ(Prefs::getFloat(key), 0.0f) << key;
    EXPECT_EQ(cap.count(std::string("warning: Prefs: skipped \"") + key + "\" in " + engine::logPath(file())),
              1u)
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

// A row its own table forbids can only come from damage or a tool that switched the checks off: the file
// fails its check and is moved aside, and the rows it still gives up go into the new store.
TEST_F(PrefsTest, ADamagedStoreAtOpenIsMovedAsideWithWhatItStillHolds) {
  execSql(file(),
          std::string(kStoreTable) +
              "INSERT INTO prefs VALUES ('Life', 'int', 3), ('AudioListenerValue', 'float', 0.5);"
              "PRAGMA ignore_check_constraints = ON; INSERT INTO prefs VALUES ('StringKind', 'string', 1);");
  const std::string original = readBytes(file());
  {
    engine::log::Capture cap;
    ASSERT_TRUE(Prefs::open(m_dir));
    EXPECT_EQ(cap.count("warning: Prefs: skipped \"StringKind\""), 1u);
    EXPECT_EQ(cap.count("failed its integrity check (\"CHECK constraint failed in prefs\"); moved it to "),
              1u);
    EXPECT_EQ(
        cap.count("and carried the 2 rows it could read into a new store (left in the file set aside: 1 "
                  "unusable row, 0 of 3 pages unreadable)"),
        1u)
        << cap.lines().back();
    EXPECT_EQ(cap.lines().size(), 2u);
  }
  std::vector<fs::path> aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readBytes(aside[0]), original);
  reopen();
  EXPECT_EQ(Prefs::getInt("Life"), 3);
  EXPECT_EQ(Prefs::getFloat("AudioListenerValue"), 0.5f);
  EXPECT_EQ(Prefs::getInt("StringKind", -1), -1);
}

TEST_F(PrefsTest, AWriteRefusedByAFileChangedUnderTheGameStopsSavingOnce) {
  ASSERT_TRUE(Prefs::open(m_dir));
  Prefs::setInt("HighScore", 100);
  // Another tool gives the open store triggers that refuse every write.
  execSql(file(),
          "CREATE TRIGGER refuseInsert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'refused'); END;"
          "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  {
    engine::log::Capture cap;
    Prefs::setInt("HighScore", 300);
    Prefs::setFloat("AudioListenerValue", 1.0f);
    Prefs::setInt("Life", 2);
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_TRUE(cap.contains("error: Prefs: " + engine::logPath(file()) +
                             " could not store \"HighScore\" (\"refused\")"));
    EXPECT_TRUE(cap.contains("the file is kept as it is and nothing more will be saved this run"));
  }
  EXPECT_FALSE(Prefs::saving());
  EXPECT_EQ(Prefs::getInt("HighScore"), 300);
  EXPECT_EQ(Prefs::getFloat("AudioListenerValue"), 1.0f);
  EXPECT_TRUE(asideFiles().empty());
  Prefs::close();

  // At the next start the triggers make it a foreign file: set aside whole, the last good value in it.
  engine::log::Capture cap;
  ASSERT_TRUE(Prefs::open(m_dir));
  EXPECT_TRUE(cap.contains("an extra trigger \"refuseInsert\"; an extra trigger \"refuseUpdate\""));
  std::vector<fs::path> aside = asideFiles();
  std::erase_if(aside, [](const fs::path& p) { return !isAsideName(p.filename().string()); });
  ASSERT_EQ(aside.size(), 1u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(aside[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'HighScore'", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 100);
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

TEST_F(PrefsTest, AnUnusableDataFolderLeavesTheStoreInMemory) {
  const fs::path notAFolder = m_dir / "file";
  writeBytes(notAFolder, "x");
  engine::log::Capture cap;
  EXPECT_FALSE(Prefs::open(notAFolder / "data"));
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_TRUE(
      cap.contains("error: Prefs: cannot create the data folder " + engine::logPath(notAFolder / "data")));
  EXPECT_EQ(Prefs::path(), fs::path());
  Prefs::setInt("Life", 1);
  EXPECT_EQ(Prefs::getInt("Life"), 1);
  EXPECT_EQ(readBytes(notAFolder), "x");
}

// A disk that takes no more bytes: the child may grow no file past 64 KiB (RLIMIT_FSIZE holds for root
// too), so the store opens, a few writes fit in its log and the next fails as on a full disk.
TEST_F(PrefsTest, AFullDiskKeepsTheStoreAndSaysOnceThatNothingMoreIsSaved) {
  makeStore({{"HighScore", 100}, {"Life", 3}});
  const std::string out = inChild([dir = m_dir] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    engine::log::Capture cap;
    const bool opened = Prefs::open(dir);
    for (int i = 1; i <= 100; ++i) Prefs::setInt("Key" + std::to_string(i), i);
    Prefs::setInt("HighScore", 500);
    std::string r = std::string("opened=") + (opened ? "yes" : "no") + "\n" +
                    report(cap, {"HighScore", "Life", "Key100"});
    Prefs::close();
    return r;
  });
  EXPECT_NE(out.find("opened=yes"), std::string::npos) << out;
  EXPECT_EQ(countOf(out, "log "), 1u) << out;
  EXPECT_EQ(countOf(out, "log error: Prefs: " + engine::logPath(file()) + " could not store \"Key"), 1u)
      << out;
  EXPECT_NE(out.find("nothing more will be saved this run"), std::string::npos) << out;
  // The game plays on from what it holds.
  EXPECT_NE(out.find("HighScore=500\nLife=3\nKey100=100\nsaving=no"), std::string::npos) << out;

  // The store is kept, with what was saved before the disk filled.
  reopen();
  EXPECT_TRUE(asideFiles().empty());
  EXPECT_EQ(Prefs::getInt("HighScore"), 100);
  EXPECT_EQ(Prefs::getInt("Life"), 3);
  EXPECT_EQ(Prefs::getInt("Key1"), 1);
  EXPECT_EQ(Prefs::getInt("Key100", -1), -1);
}

// A folder the player may not write to, as on a read-only mount: as root the child runs as nobody,
// for whom a 0555 folder is read-only.
TEST_F(PrefsTest, AStoreInAReadOnlyFolderIsReadAndPlayedFrom) {
  fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  for (bool withLog : {false, true}) {
    SCOPED_TRACE(withLog ? "its log left beside it" : "closed cleanly");
    const fs::path data = m_dir / (withLog ? "with-log" : "clean");
    ASSERT_TRUE(Prefs::open(data));
    Prefs::setInt("HighScore", 100);
    Prefs::setInt("Life", 3);
    Prefs::close();
    if (withLog) writeAndLeaveLog(data / "prefs.sqlite3", "UPDATE prefs SET value = 4 WHERE key = 'Life';");
    const std::string store = readBytes(data / "prefs.sqlite3");
    const auto countFiles = [&] {
      return std::distance(fs::directory_iterator(data), fs::directory_iterator());
    };
    const auto filesBefore = countFiles();
    // As on a read-only mount, the files refuse writes as well as the folder.
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const auto& entry : fs::directory_iterator(data)) fs::permissions(entry.path(), readOnly);
    fs::permissions(data, readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);

    const std::string out = inChild([data] { return openAndWriteHighScore(data); }, true);
    fs::permissions(data, fs::perms::owner_all);
    EXPECT_NE(out.find("opened=no"), std::string::npos) << out;
    EXPECT_EQ(countOf(out, "log "), 1u) << out;
    EXPECT_NE(out.find("log error: Prefs: " + engine::logPath(data / "prefs.sqlite3") + " cannot be written"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("playing from what it holds; nothing will be saved this run"), std::string::npos)
        << out;
    EXPECT_NE(out.find(std::string("HighScore=900\nLife=") + (withLog ? "4" : "3") + "\nsaving=no"),
              std::string::npos)
        << out;
    EXPECT_TRUE(readBytes(data / "prefs.sqlite3") == store);
    EXPECT_EQ(countFiles(), filesBefore);
  }
}

// A log and index left owned by root by a killed run as root, in the player's folder.
TEST_F(PrefsTest, AStoreWhoseLogItMayNotOpenIsReadAndKept) {
  makeStore({{"HighScore", 100}, {"Life", 3}});
  writeAndLeaveLog(file(), "UPDATE prefs SET value = 4 WHERE key = 'Life';");
  const fs::path wal = file().string() + "-wal";
  const fs::path shm = file().string() + "-shm";
  ASSERT_TRUE(fs::exists(shm));
  fs::permissions(m_dir, fs::perms::all);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(m_dir.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(file().c_str(), kNobody, kNobody), 0);
  } else {
    fs::permissions(wal, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(shm, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const std::string store = readBytes(file());
  const std::string log = readBytes(wal);

  const std::string out = inChild([dir = m_dir] { return openAndWriteHighScore(dir); }, true);
  EXPECT_NE(out.find("opened=no"), std::string::npos) << out;
  EXPECT_EQ(countOf(out, "log "), 1u) << out;
  EXPECT_NE(out.find("playing from what it holds; nothing will be saved this run"), std::string::npos) << out;
  EXPECT_NE(out.find("HighScore=900\nLife=4\nsaving=no"), std::string::npos) << out;
  EXPECT_TRUE(asideFiles().empty());
  EXPECT_TRUE(readBytes(file()) == store);
  EXPECT_TRUE(readBytes(wal) == log);

  // Once the files are the player's again, the store carries on with everything in it.
  if (geteuid() != 0) {
    fs::permissions(wal, fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(shm, fs::perms::owner_write, fs::perm_options::add);
  }
  reopen();
  EXPECT_EQ(Prefs::getInt("Life"), 4);
  EXPECT_EQ(Prefs::getInt("HighScore"), 100);
}

// A stale index: its entry for "HighScore" points at a row that is not there. The quick check at open
// does not compare an index with its table, so the store opens and reads; the write of that key is the
// first to meet the damage.
TEST_F(PrefsTest, AWriteThatMeetsDamageMovesTheStoreAsideAndCarriesTheValuesOver) {
  makeStore({{"Life", 3}, {"HighScore", 100}, {"CurrentLevel", 4}});
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_prefs_1'", -1,
                       &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const int root = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    std::string bytes = readBytes(file());
    const std::size_t at = bytes.find("HighScore", static_cast<std::size_t>(root - 1) * 4096);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes[at + 9], '\x02');  // its row id, stored after the key
    bytes[at + 9] = '\x63';
    writeBytes(file(), bytes);
  }
  std::string quickCheck, integrityCheck;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    for (auto [pragma, result] :
         {std::pair{"PRAGMA quick_check", &quickCheck}, {"PRAGMA integrity_check", &integrityCheck}}) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr);
      ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
      *result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
  }
  ASSERT_EQ(quickCheck, "ok");
  ASSERT_NE(integrityCheck, "ok");

  reopen();
  EXPECT_EQ(Prefs::getInt("HighScore"), 100);
  Prefs::setInt("Life", 2);
  {
    engine::log::Capture cap;
    Prefs::setInt("HighScore", 250);
    ASSERT_EQ(cap.lines().size(), 1u);
    const std::string& line = cap.lines()[0];
    EXPECT_EQ(line.rfind("error: Prefs: " + engine::logPath(file()) + " could not store \"HighScore\"", 0),
              0u)
        << line;
    EXPECT_NE(line.find("carried what the game holds into a new store"), std::string::npos) << line;
  }
  EXPECT_TRUE(Prefs::saving());
  std::vector<fs::path> aside = asideFiles();
  std::erase_if(aside, [](const fs::path& p) { return !isAsideName(p.filename().string()); });
  ASSERT_EQ(aside.size(), 1u);
  // The damaged store went with its log, which holds the last write before the damage.
  EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));
  EXPECT_TRUE(fs::exists(aside[0].string() + "-shm"));
  EXPECT_FALSE(fs::exists(file().string() + "-wal") && fs::file_size(file().string() + "-wal") > 0 &&
               readBytes(file().string() + "-wal") == readBytes(aside[0].string() + "-wal"));

  Prefs::setInt("CurrentLevel", 5);
  reopen();
  EXPECT_EQ(Prefs::getInt("Life"), 2);
  EXPECT_EQ(Prefs::getInt("HighScore"), 250);
  EXPECT_EQ(Prefs::getInt("CurrentLevel"), 5);
}

// A kill between the renames of a move aside: the child stops for good right after the first rename.
// The log goes first, so what is left is a store without its log, never a log without its store (which
// SQLite would delete when it makes a new store there).
TEST_F(PrefsTest, AKillWhileAStoreIsMovedAsideNeverLosesItsLog) {
  writeBytes(file(), std::string(4096, '\x5a'));
  writeBytes(file().string() + "-wal", "the log of a damaged store");
  inChild([dir = m_dir] {
    engine::SqliteStore::setAfterRenameHook([](const fs::path&) { _exit(0); });
    engine::log::Capture quiet;
    Prefs::open(dir);
    return std::string();
  });
  std::vector<fs::path> aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0].string().substr(aside[0].string().size() - 4), "-wal");
  EXPECT_EQ(readBytes(aside[0]), "the log of a damaged store");
  EXPECT_EQ(readBytes(file()), std::string(4096, '\x5a'));

  // The next start moves the store aside too and starts afresh; both files are kept.
  {
    engine::log::Capture quiet;
    ASSERT_TRUE(Prefs::open(m_dir));
  }
  EXPECT_EQ(readBytes(aside[0]), "the log of a damaged store");
  bool storeKept = false;
  for (const fs::path& p : asideFiles()) storeKept = storeKept || readBytes(p) == std::string(4096, '\x5a');
  EXPECT_TRUE(storeKept);
  Prefs::close();

  // A log found without its store (a move made in the other order, or a store deleted by hand) is set
  // aside before SQLite can see it.
  fs::remove(file());
  writeBytes(file().string() + "-wal", "an orphaned log");
  engine::log::Capture cap;
  ASSERT_TRUE(Prefs::open(m_dir));
  EXPECT_TRUE(cap.contains("warning: Prefs: found the log files of " + engine::logPath(file()) +
                           " without the store"));
  bool kept = false;
  for (const fs::path& p : asideFiles()) kept = kept || readBytes(p) == "an orphaned log";
  EXPECT_TRUE(kept);
}

// SQLite takes a name beginning with "file:" as a URI; the store's is always a plain path.
TEST_F(PrefsTest, ADataFolderNamedLikeAUriIsAPlainFolder) {
  const fs::path workingDir = fs::current_path();
  fs::current_path(m_dir);
  for (const char* name : {"file:saves", "file:saves?mode=memory", "file:saves?mode=ro&cache=shared"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Prefs::open(name));
    EXPECT_EQ(Prefs::path(), fs::path(name) / "prefs.sqlite3");
    Prefs::setInt("Life", 3);
    Prefs::close();
    EXPECT_TRUE(fs::exists(m_dir / name / "prefs.sqlite3"));
    ASSERT_TRUE(Prefs::open(name));
    EXPECT_EQ(Prefs::getInt("Life"), 3);
    Prefs::close();
  }
  EXPECT_FALSE(fs::exists(m_dir / "saves"));
  fs::current_path(workingDir);
}

TEST_F(PrefsTest, SkippedRowsAreLoggedEscapedAndCut) {
  execSql(file(),
          std::string(kStoreTable) +
              "INSERT INTO prefs VALUES ('Bell' || char(7, 10, 27) || '[2J' || char(155), 'int', 'x'),"
              " ('Huge', 'int', printf('%.*c', 1000000, 'y')), ('Ünïcode', 'int', 'z');");
  engine::log::Capture cap;
  ASSERT_TRUE(Prefs::open(m_dir));
  ASSERT_EQ(cap.lines().size(), 3u);
  for (const std::string& line : cap.lines()) {
    EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    for (unsigned char c : line) EXPECT_FALSE(c < 0x20 || c == 0x7f) << line;
    EXPECT_EQ(line.find("\xc2\x9b"), std::string::npos) << line;
  }
  EXPECT_TRUE(cap.contains(R"(skipped "Bell\x07\n\x1b[2J\xc2\x9b")"));
  EXPECT_TRUE(cap.contains(R"(holds "yyyy)"));
  EXPECT_TRUE(cap.contains("y\"... (1000000 bytes), which is not an integer"));
  EXPECT_TRUE(cap.contains("skipped \"Ünïcode\""));
}

// During play a write only appends to the log, past the size at which SQLite would fold it into the file
// on its own; a scene load folds it. Every write is committed when the call returns.
TEST_F(PrefsTest, WritesInPlayWaitForTheCheckpointAtTheNextSceneLoad) {
  const auto valueInFileAlone = [&]() -> int {
    // A copy of the file without its log shows what the checkpoints put there.
    const fs::path copy = m_dir / "copy.sqlite3";
    fs::remove(copy);
    fs::copy_file(file(), copy);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Score'", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      value = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
  };
  engine::World world;
  world.onSceneLoaded([](engine::World&) { Prefs::checkpoint(); });  // as the app does
  world.loadSceneFromText(R"({"objects": []})", "first.json");
  ASSERT_TRUE(Prefs::open(m_dir));
  Prefs::setInt("Score", 0);
  world.loadSceneFromText(R"({"objects": []})", "second.json");
  EXPECT_EQ(valueInFileAlone(), 0);

  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (int i = 1; i <= 1500; ++i) Prefs::setInt("Score", i);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(reader, "SELECT value FROM prefs WHERE key = 'Score'", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 1500);
  sqlite3_finalize(statement);
  sqlite3_close(reader);
  EXPECT_EQ(valueInFileAlone(), 0);
  EXPECT_GT(fs::file_size(file().string() + "-wal"), 1500u * 4096u);

  world.loadSceneFromText(R"({"objects": []})", "third.json");
  EXPECT_EQ(valueInFileAlone(), 1500);
}

// A game that exits with its store still open (a path out that never reaches the close) closes it from
// the exit handlers, with the values written; the list of open stores is still there at that moment.
TEST(PrefsAtExit, AStoreStillOpenAtExitClosesWithItsValues) {
  testtmp::TempDir dir("prefs-exit");
  EXPECT_EXIT(
      {
        if (!Prefs::open(dir.path())) std::_Exit(2);
        Prefs::setInt(keys::HighScore, 1234);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  ASSERT_TRUE(Prefs::open(dir.path()));
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 1234);
  Prefs::close();
}

}  // namespace

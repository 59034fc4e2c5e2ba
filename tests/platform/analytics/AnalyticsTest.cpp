/*
 * Sends progression events to Analytics and checks that they become committed rows of an SQLite
 * file, or stay in memory when the file is unavailable or was never opened. The fixture gives each
 * test its own temporary folder. Analytics is used through static calls, so its open file and its
 * event list outlive a single test, and the fixture resets both. Results are read back over a
 * separate SQLite connection or as raw bytes, so the checks do not rest on Analytics' own view of
 * the file. Captured log lines show how a refused file is reported.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/analytics/Analytics.h"
#include "platform/engine/ChildProcess.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"

namespace {

namespace fs = std::filesystem;
using analytics::Analytics;
using analytics::ProgressionStatus;

// Binary mode keeps the bytes as they are on disk, so two results can be compared for an untouched
// file. A file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The fields stand in the order of the columns selected in rowsOf, which fills them by position.
struct Row {
  std::int64_t id, atMs;
  int status;
  std::string first, second;
};

// The rows as another reader of the file sees them.
std::vector<Row> rowsOf(const fs::path& file) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  // Opened read-only, so a missing file gives an empty result instead of being created by the
  // check itself.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, at_ms, status, first, second FROM progression ORDER BY id", -1,
                       &statement, nullptr);
    // If the prepare failed, say because the table does not exist, statement is still null, the
    // step returns an error code and the loop ends with no rows. The text pointers last only until
    // the next step, so they are copied into the row's strings here.
    while (sqlite3_step(statement) == SQLITE_ROW)
      rows.push_back({sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1),
                      sqlite3_column_int(statement, 2),
                      reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)),
                      reinterpret_cast<const char*>(sqlite3_column_text(statement, 4))});
    sqlite3_finalize(statement);
  }
  // Also reached after a failed open, since SQLite usually hands out a handle then too and it has
  // to be released. Closing a null handle does nothing.
  sqlite3_close(db);
  return rows;
}

// Has to return void, because ASSERT_EQ leaves with a plain return. A failed open therefore ends
// this helper but not the code that called it.
void execSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string; it holds
    // the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "analytics-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    Analytics::clearEvents();
  }
  void TearDown() override {
    // Closed before the folder goes, so that no connection is left on a deleted file and the next
    // test starts with none open.
    Analytics::close();
    Analytics::clearEvents();
    // Gives the owner full rights again in case a test ended with the folder read-only, as entries
    // of such a folder cannot be removed.
    fs::permissions(m_dir, fs::perms::owner_all);
    fs::remove_all(m_dir);
  }
  fs::path file() const { return m_dir / "analytics.sqlite3"; }
  std::vector<fs::path> asideFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
      const std::string name = entry.path().filename().string();
      // SQLite's -wal and -shm companions may be moved along with the store; leaving them out
      // makes one moved store count as one file.
      if (name.rfind("analytics.sqlite3.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos)
        found.push_back(entry.path());
    }
    return found;
  }
  fs::path m_dir;
};

TEST_F(AnalyticsTest, EachEventIsACommittedRowOfTheProgressionTable) {
  ASSERT_TRUE(Analytics::open(m_dir));
  EXPECT_EQ(Analytics::path(), file());
  struct Event {
    ProgressionStatus status;
    const char* first;
    const char* second;
  };
  const Event events[] = {{ProgressionStatus::Start, "Tolvan", "GamePlay"},
                          {ProgressionStatus::Complete, "Tolvan", "Level"},
                          {ProgressionStatus::Fail, "Tolvan", "Level"}};
  std::size_t written = 0;
  for (const Event& event : events) {
    // The two clock readings bracket the row's timestamp. Equality is allowed, because the whole
    // call can fit within one millisecond.
    const std::int64_t before = nowMs();
    Analytics::addProgressionEvent(event.status, event.first, event.second);
    const std::int64_t after = nowMs();
    // Another reader sees the row as soon as the call returns.
    const std::vector<Row> rows = rowsOf(file());
    // The count is raised as it is compared, so 1, 2 and 3 rows are expected after the three
    // calls.
    ASSERT_EQ(rows.size(), ++written);
    const Row& row = rows.back();
    EXPECT_EQ(row.status, static_cast<int>(event.status));
    EXPECT_EQ(row.first, event.first);
    EXPECT_EQ(row.second, event.second);
    EXPECT_GE(row.atMs, before);
    EXPECT_LE(row.atMs, after);
    // The record in memory must carry the same timestamp as the row, not a second reading of the
    // clock.
    EXPECT_EQ(Analytics::events().back().atMs, row.atMs);
  }

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  // SQLite keeps the text of the CREATE statement, so this pins the exact definition,
  // AUTOINCREMENT included, and not just the column names.
  sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = 'progression'", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_STREQ(
      reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
      "CREATE TABLE progression(id INTEGER PRIMARY KEY AUTOINCREMENT, at_ms INTEGER NOT NULL, status "
      "INTEGER NOT NULL, first TEXT NOT NULL, second TEXT NOT NULL)");
  sqlite3_finalize(statement);
  sqlite3_close(db);

  // The next run adds to the same file; ids go on.
  Analytics::close();
  engine::log::Capture quiet;
  ASSERT_TRUE(Analytics::open(m_dir));
  Analytics::addProgressionEvent(ProgressionStatus::Start, "Tolvan", "GamePlay");
  const std::vector<Row> rows = rowsOf(file());
  ASSERT_EQ(rows.size(), 4u);
  // Three rows came from the first run, so the first one of this run gets id 4.
  EXPECT_EQ(rows.back().id, 4);
  // Reopening its own file must pass without a message; a line here would mean the store was not
  // recognised.
  EXPECT_TRUE(quiet.lines().empty());
}

// A file that is not the game's analytics store is moved aside whole and a new one started.
struct ForeignFile {
  // Becomes the suffix of the test's name, where GoogleTest takes only letters, digits and
  // underscores.
  const char* name;
  // A fragment that the logged error must contain, so each case is refused for its own reason.
  const char* reason;
  std::function<void(const fs::path&)> make;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it the
// struct would appear as a dump of bytes.
void PrintTo(const ForeignFile& file, std::ostream* out) { *out << file.name; }

// AnalyticsTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class AnalyticsForeignFileTest : public AnalyticsTest, public ::testing::WithParamInterface<ForeignFile> {};

TEST_P(AnalyticsForeignFileTest, IsMovedAsideAndANewFileStarted) {
  GetParam().make(file());
  // Read before open, which moves the file, to have something to compare the moved copy with.
  const std::string original = readBytes(file());
  engine::log::Capture cap;
  ASSERT_TRUE(Analytics::open(m_dir));
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].rfind("error: analytics: " + engine::logPath(file()) + " ", 0), 0u)
      << cap.lines()[0];
  EXPECT_NE(cap.lines()[0].find(GetParam().reason), std::string::npos) << cap.lines()[0];
  const std::vector<fs::path> aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two binary files.
  EXPECT_TRUE(readBytes(aside[0]) == original);
  Analytics::addProgressionEvent(ProgressionStatus::Complete, "Tolvan", "Level");
  EXPECT_EQ(rowsOf(file()).size(), 1u);
}

// The cases go from bytes that are no database, through a progression table with another
// definition, to a valid database that lacks the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyticsForeignFileTest,
    ::testing::Values(
        ForeignFile{
            "Garbage", "is not a database",
            [](const fs::path& file) { std::ofstream(file, std::ios::binary) << std::string(2048, 'x'); }},
        ForeignFile{"WithoutAutoincrement", "its table \"progression\" is",
                    [](const fs::path& file) {
                      // Differs from the expected definition only by the missing AUTOINCREMENT, so
                      // comparing column names and types alone would not catch it.
                      execSql(
                          file,
                          "CREATE TABLE progression(id INTEGER PRIMARY KEY, at_ms INTEGER NOT NULL, status "
                          "INTEGER NOT NULL, first TEXT NOT NULL, second TEXT NOT NULL)");
                    }},
        ForeignFile{"TheProgressStore", "no table \"progression\"",
                    [](const fs::path& file) {
                      execSql(file,
                              "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL)");
                    }}),
    [](const ::testing::TestParamInfo<ForeignFile>& info) { return std::string(info.param.name); });

// Locked by another writer, or in a folder the player cannot write to: the file is kept as it is, the
// game plays on and the events are kept in memory.
TEST_F(AnalyticsTest, AnUnavailableFileIsKeptAndTheGamePlaysOnWithoutAnalytics) {
  ASSERT_TRUE(Analytics::open(m_dir));
  Analytics::addProgressionEvent(ProgressionStatus::Start, "Tolvan", "GamePlay");
  Analytics::close();
  const std::string before = readBytes(file());

  {
    SCOPED_TRACE("locked");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without a change to the data, so another
    // connection cannot write until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    engine::log::Capture cap;
    EXPECT_FALSE(Analytics::open(m_dir));
    Analytics::addProgressionEvent(ProgressionStatus::Fail, "Tolvan", "Level");
    Analytics::addProgressionEvent(ProgressionStatus::Start, "Tolvan", "GamePlay");
    // Two events were added after the failed open, yet there is one line: the failure is reported
    // once, not for each event.
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_NE(cap.lines()[0].find(
                  "is in use by another copy of the game (\"database is locked\"); the game plays on without "
                  "analytics"),
              std::string::npos)
        << cap.lines()[0];
    // One event from before the lock plus two during it; closing does not empty the list in
    // memory.
    EXPECT_EQ(Analytics::events().size(), 3u);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    Analytics::close();
    // Still the single row from the first open: the two events kept in memory are not written
    // later, even though the lock is gone by the time of the close.
    EXPECT_EQ(rowsOf(file()).size(), 1u);
    EXPECT_TRUE(asideFiles().empty());
  }
  {
    SCOPED_TRACE("read-only folder");
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    for (const auto& entry : fs::directory_iterator(m_dir)) fs::permissions(entry.path(), readOnly);
    // The search bits stay, so the file can still be reached and read, but nothing can be created,
    // renamed or removed in the folder.
    fs::permissions(m_dir, readOnly | exec);
    // The attempt is summed up as one string, the open result, the counts and then the log lines,
    // and the checks below work on that text and on the files left behind.
    const std::string out = enginetest::inChild(
        [dir = m_dir] {
          engine::log::Capture cap;
          const bool opened = Analytics::open(dir);
          Analytics::addProgressionEvent(ProgressionStatus::Complete, "Tolvan", "Level");
          std::string r = std::string("opened=") + (opened ? "yes" : "no") +
                          " lines=" + std::to_string(cap.lines().size()) +
                          " events=" + std::to_string(Analytics::events().size());
          for (const std::string& line : cap.lines()) r += "\n" + line;
          Analytics::close();
          return r;
        },
        true);
    fs::permissions(m_dir, fs::perms::owner_all);
    // The prefix stops before the number of events, so that count is not checked and only shows in
    // a failure message.
    EXPECT_EQ(out.rfind("opened=no lines=1 events=", 0), 0u) << out;
    EXPECT_NE(out.find("nothing will be saved this run"), std::string::npos) << out;
    EXPECT_TRUE(readBytes(file()) == before);
    EXPECT_TRUE(asideFiles().empty());
  }
}

// Nothing is opened here, so the path stays empty and adding an event must not create a file as a
// side effect.
TEST_F(AnalyticsTest, WithNoFileEventsAreKeptInMemory) {
  Analytics::addProgressionEvent(ProgressionStatus::Start, "Tolvan", "GamePlay");
  ASSERT_EQ(Analytics::events().size(), 1u);
  EXPECT_EQ(Analytics::events()[0].status, ProgressionStatus::Start);
  EXPECT_EQ(Analytics::events()[0].second, "GamePlay");
  EXPECT_EQ(Analytics::path(), fs::path());
  EXPECT_FALSE(fs::exists(file()));
}

}  // namespace

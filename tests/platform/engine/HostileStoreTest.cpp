// The real game started on a data folder whose store is hostile: damaged, foreign, locked, full, out of
// reach. Whatever the folder holds, the game starts and plays, says what is wrong in one line, deletes
// nothing, and keeps every row that can still be read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/engine/ChildProcess.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/StoreFiles.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;

constexpr int kRows = 400;

using enginetest::execSql;
using enginetest::readBytes;
using enginetest::writeBytes;

std::string key(int i) { return "Key" + std::to_string(i); }

// A store as the game leaves it, holding Key0..Key399 = 0..399 (rowids 1..400, in that order).
void makeStore(const fs::path& dir) {
  ASSERT_TRUE(Prefs::open(dir));
  for (int i = 0; i < kRows; ++i) Prefs::setInt(key(i), i);
  Prefs::close();
}

// The page of the store's file each row sits on, from SQLite's own page statistics: the table's leaves in
// tree order hold consecutive rowids.
std::map<std::string, int> pageOfEachRow(const fs::path& file, int* root) {
  std::map<std::string, int> pages;
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT pageno, ncell, pagetype FROM dbstat WHERE name = 'prefs' ORDER BY path", -1,
                     &s, nullptr);
  int row = 0;
  *root = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    if (*root == 0) *root = sqlite3_column_int(s, 0);
    if (type != "leaf") continue;
    for (int n = 0; n < sqlite3_column_int(s, 1); ++n) pages[key(row++)] = sqlite3_column_int(s, 0);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return pages;
}

// The Key<n> rows a store file holds, read by SQLite.
std::map<std::string, int> keyRows(const fs::path& file) {
  std::map<std::string, int> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM prefs WHERE key LIKE 'Key%'", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
      rows[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int(s, 1);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return rows;
}

int storedInt(const fs::path& file, const std::string& name) {
  sqlite3* db = nullptr;
  int value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) value = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return value;
}

// Every file under `dir` by content, so a file moved aside is still found. SQLite's own index of a log
// (a -shm that starts with the index version) is left out: SQLite rewrites it whenever it opens the store.
std::multiset<std::string> contents(const fs::path& dir) {
  std::multiset<std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes = readBytes(entry.path());
    std::uint32_t version = 0;
    if (bytes.size() >= 4) std::memcpy(&version, bytes.data(), 4);
    if (entry.path().filename().string().ends_with("-shm") && version == 3007000) continue;
    all.insert(std::move(bytes));
  }
  return all;
}

struct Limits {
  rlim_t fileSize = RLIM_INFINITY;
  bool asPlayer = false;  // as the user nobody when the tests run as root, so file modes hold
};

struct GameRun {
  int status = -1;
  std::string err;
  std::vector<std::string> storeLines;  // the lines of the progress store ("Prefs: ...")
};

// Runs the game headless (no GL, so it is quick) for 400 frames: the splash screen, then the main menu.
GameRun runGame(const fs::path& dataDir, const fs::path& errFile, const Limits& limits = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int out = ::open("/dev/null", O_WRONLY);
    dup2(err, 2);
    dup2(out, 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // A full disk: writes past the limit fail with EFBIG rather than stop the game.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limits.fileSize, limits.fileSize};
    setrlimit(RLIMIT_FSIZE, &size);
    if (limits.asPlayer && geteuid() == 0 &&
        (setgid(enginetest::kNobody) != 0 || setuid(enginetest::kNobody) != 0))
      _exit(90);
    execl(BUSGAME_BINARY, BUSGAME_BINARY, "--headless", "--frames", "400", "--data-dir", dataDir.c_str(),
          static_cast<char*>(nullptr));
    _exit(91);
  }
  GameRun run;
  int raw = 0;
  waitpid(pid, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = readBytes(errFile);
  std::size_t at = 0;
  for (std::size_t end; (end = run.err.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = run.err.substr(at, end - at);
    if (line.find("Prefs: ") != std::string::npos) run.storeLines.push_back(line);
  }
  return run;
}

// What a case leaves in the data folder, and what the game must make of it.
struct Folder {
  fs::path dataDir;                     // the folder the game is given (usually <tmp>/data)
  std::string says;                     // in the one line of the store; empty: no line at all
  std::map<std::string, int> readable;  // rows that must be in the store the game uses afterwards
  bool saves = true;                    // the game's own writes reach a store file
  Limits limits;
  std::function<void()> whileRunning;  // holds something for the length of the run (a lock)
  std::function<void()> release;
};

struct HostileCase {
  std::string name;
  std::function<void(const fs::path& tmp, Folder* setup)> make;
  friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

class HostileStore : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileStore, TheGameStartsSaysWhatIsWrongDeletesNothingAndKeepsWhatCanBeRead) {
  testtmp::TempDir tmp("hostile");
  Folder setup;
  setup.dataDir = tmp / "data";
  fs::create_directories(setup.dataDir);
  fs::permissions(tmp.path(), fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
  {
    engine::log::Capture quiet;
    GetParam().make(tmp.path(), &setup);
  }
  if (HasFatalFailure()) return;
  std::multiset<std::string> before = contents(tmp.path());
  const std::string storeBytes = readBytes(setup.dataDir / "prefs.sqlite3");
  if (setup.whileRunning) setup.whileRunning();
  const GameRun run = runGame(
      setup.dataDir, tmp.path().parent_path() / (tmp.path().filename().string() + ".err"), setup.limits);
  if (setup.release) setup.release();
  fs::remove(tmp.path().parent_path() / (tmp.path().filename().string() + ".err"));

  EXPECT_EQ(run.status, 0) << run.err;
  if (setup.says.empty()) {
    EXPECT_TRUE(run.storeLines.empty()) << run.storeLines.front();
  } else {
    ASSERT_EQ(run.storeLines.size(), 1u) << run.err;
    EXPECT_NE(run.storeLines[0].find(setup.says), std::string::npos) << run.storeLines[0];
  }
  // Nothing deleted: every file the folder held is still there, under its name or moved aside.
  // A store kept in use changes as the game writes; its rows are checked below.
  const fs::path store = setup.dataDir / "prefs.sqlite3";
  bool setAside = false;
  if (fs::is_directory(setup.dataDir))
    for (const auto& entry : fs::directory_iterator(setup.dataDir))
      setAside = setAside || entry.path().filename().string().find(".corrupt-") != std::string::npos;
  if (!setAside && fs::exists(store)) before.erase(before.find(storeBytes));
  const std::multiset<std::string> after = contents(tmp.path());
  for (const std::string& bytes : before)
    EXPECT_EQ(after.count(bytes) >= 1, true) << "a file of " << bytes.size() << " bytes is gone";

  if (fs::is_directory(setup.dataDir)) {
    const std::map<std::string, int> held = keyRows(store);
    for (const auto& [name, value] : setup.readable) {
      auto it = held.find(name);
      EXPECT_TRUE(it != held.end() && it->second == value) << name << " lost";
    }
    // No value is made up: every row carried is the one written.
    for (const auto& [name, value] : held) EXPECT_EQ(key(value), name);
    if (setup.saves) {
      EXPECT_EQ(storedInt(store, "GameStart"), 1) << "the game's own writes were not saved";
    }
  }
}

std::map<std::string, int> allRows() {
  std::map<std::string, int> rows;
  for (int i = 0; i < kRows; ++i) rows[key(i)] = i;
  return rows;
}

// A store with one bit of `page` flipped at byte `offset` of the page (a page number, or 0 the table's
// root, -1 its first leaf, -2 its last); the rows on every other leaf page must be carried, and those on
// the flipped one too when `wholePageReads`.
HostileCase flip(const std::string& name, int page, int offset, int bit, bool wholePageReads = false) {
  return {name, [=](const fs::path&, Folder* setup) {
            const fs::path file = setup->dataDir / "prefs.sqlite3";
            makeStore(setup->dataDir);
            int root = 0;
            const std::map<std::string, int> pages = pageOfEachRow(file, &root);
            const int target = page > 0     ? page
                               : page == 0  ? root
                               : page == -1 ? pages.at(key(0))
                                            : pages.at(key(kRows - 1));
            std::string bytes = readBytes(file);
            ASSERT_LT(std::size_t(target) * 4096, bytes.size() + 1);
            bytes[std::size_t(target - 1) * 4096 + offset] ^= static_cast<char>(1 << bit);
            writeBytes(file, bytes);
            for (const auto& [row, on] : pages)
              if (on != target || wholePageReads) setup->readable[row] = allRows()[row];
            setup->says = "prefs.sqlite3\" ";
          }};
}

std::vector<HostileCase> cases() {
  std::vector<HostileCase> all = {
      {"Truncated",
       [](const fs::path&, Folder* setup) {
         const fs::path file = setup->dataDir / "prefs.sqlite3";
         makeStore(setup->dataDir);
         int root = 0;
         const std::map<std::string, int> pages = pageOfEachRow(file, &root);
         const std::string bytes = readBytes(file);
         // Cut right after the table's first leaf page.
         const std::size_t keep = std::size_t(pages.at(key(0)));
         writeBytes(file, bytes.substr(0, keep * 4096));
         for (const auto& [row, on] : pages)
           if (std::size_t(on) <= keep) setup->readable[row] = allRows()[row];
         ASSERT_FALSE(setup->readable.empty());
         setup->says = "moved it to";
       }},
      {"Garbage",
       [](const fs::path&, Folder* setup) {
         std::string bytes(20000, '\0');
         for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
         writeBytes(setup->dataDir / "prefs.sqlite3", bytes);
         setup->says = "is not a database";
       }},
      {"TriggerNamedLikeStatistics",
       [](const fs::path&, Folder* setup) {
         makeStore(setup->dataDir);
         // SQLite keeps such names for itself; a tool writing the schema directly does not.
         execSql(setup->dataDir / "prefs.sqlite3",
                 "CREATE TRIGGER zero AFTER UPDATE ON prefs BEGIN UPDATE prefs SET value = 0; END;"
                 "PRAGMA writable_schema = ON;"
                 "UPDATE sqlite_schema SET name = 'sqlite_stat_zero', sql = replace(sql, 'TRIGGER zero', "
                 "'TRIGGER sqlite_stat_zero') WHERE name = 'zero';");
         setup->says = "an extra trigger \"sqlite_stat_zero\"";
       }},
      {"WrongTable",
       [](const fs::path&, Folder* setup) {
         execSql(setup->dataDir / "prefs.sqlite3", "CREATE TABLE prefs(key TEXT, value INTEGER);");
         setup->says = "is not a store of the game's";
       }},
      {"UnrelatedDatabasesLogBesideAnIntactStore",
       [](const fs::path& tmp, Folder* setup) {
         makeStore(setup->dataDir);
         const fs::path other = tmp / "other.db";
         sqlite3* db = nullptr;
         sqlite3_open(other.c_str(), &db);
         sqlite3_exec(db,
                      "PRAGMA journal_mode=WAL; CREATE TABLE contacts(name TEXT);"
                      "INSERT INTO contacts VALUES ('Ann');",
                      nullptr, nullptr, nullptr);
         sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         sqlite3_close(db);
         fs::copy_file(other.string() + "-wal", setup->dataDir / "prefs.sqlite3-wal");
         setup->readable = allRows();
         setup->says = "prefs.sqlite3-wal\" does not belong to";
       }},
      {"GarbageLog",
       [](const fs::path&, Folder* setup) {
         makeStore(setup->dataDir);
         writeBytes(setup->dataDir / "prefs.sqlite3-wal", std::string(5000, 'w'));
         setup->readable = allRows();
         setup->says = "it is not an SQLite log";
       }},
      {"LogWithADamagedHeader",
       [](const fs::path&, Folder* setup) {
         makeStore(setup->dataDir);
         // The store's own log, left by a kill, with one bit of its header's salt flipped.
         const fs::path file = setup->dataDir / "prefs.sqlite3";
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES ('Life', 'int', 3)", nullptr, nullptr, nullptr),
                   SQLITE_OK)
             << sqlite3_errmsg(db);
         sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         sqlite3_close(db);
         std::string log = readBytes(file.string() + "-wal");
         ASSERT_GT(log.size(), 32u);
         log[17] ^= 4;
         writeBytes(file.string() + "-wal", log);
         setup->readable = allRows();
         setup->says = "its header is damaged";
       }},
      {"ForeignHotJournal",
       [](const fs::path& tmp, Folder* setup) {
         makeStore(setup->dataDir);
         // A hot journal of another database: that database's first page, as it was before a write.
         const fs::path other = tmp / "other.db";
         execSql(other, "CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES ('Ann');");
         const pid_t pid = fork();
         if (pid == 0) {
           sqlite3* db = nullptr;
           sqlite3_open(other.c_str(), &db);
           sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; DROP TABLE contacts; CREATE TABLE x(a);", nullptr,
                        nullptr, nullptr);
           sqlite3_exec(db, "PRAGMA schema_version = 999", nullptr, nullptr, nullptr);
           // Spill to the file with the journal in place, then die as a kill would.
           sqlite3_db_cacheflush(db);
           _exit(0);
         }
         waitpid(pid, nullptr, 0);
         ASSERT_TRUE(fs::exists(other.string() + "-journal"));
         fs::copy_file(other.string() + "-journal", setup->dataDir / "prefs.sqlite3-journal");
         setup->readable = allRows();
         setup->says = "prefs.sqlite3-journal\" does not belong to";
       }},
      {"GarbageIndex",
       [](const fs::path&, Folder* setup) {
         makeStore(setup->dataDir);
         writeBytes(setup->dataDir / "prefs.sqlite3-shm", std::string(32768, 's'));
         setup->readable = allRows();
         setup->says = "it is not an SQLite log index";
       }},
      {"LockedByAnotherCopy",
       [](const fs::path&, Folder* setup) {
         makeStore(setup->dataDir);
         const fs::path file = setup->dataDir / "prefs.sqlite3";
         auto holder = std::make_shared<sqlite3*>(nullptr);
         setup->whileRunning = [holder, file] {
           sqlite3_open(file.c_str(), holder.get());
           sqlite3_exec(*holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         };
         setup->release = [holder] { sqlite3_close(*holder); };
         setup->readable = allRows();
         setup->saves = false;
         setup->says = "is in use by another copy of the game";
       }},
      {"ReadOnlyFolder",
       [](const fs::path&, Folder* setup) {
         makeStore(setup->dataDir);
         fs::permissions(setup->dataDir, fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
         fs::permissions(setup->dataDir / "prefs.sqlite3", fs::perms::owner_read | fs::perms::owner_write |
                                                               fs::perms::group_read |
                                                               fs::perms::others_read);
         setup->limits.asPlayer = true;
         setup->readable = allRows();
         setup->saves = false;
         setup->says = "nothing will be saved this run";
       }},
      {"FullDisk",
       [](const fs::path&, Folder* setup) {
         makeStore(setup->dataDir);
         // No file may grow past 4 KiB: the store's log cannot take its first page.
         setup->limits.fileSize = 4096;
         setup->readable = allRows();
         setup->saves = false;
         setup->says = "nothing will be saved this run";
       }},
      {"DataFolderIsAFile",
       [](const fs::path& tmp, Folder* setup) {
         writeBytes(tmp / "datafile", "not a folder");
         setup->dataDir = tmp / "datafile";
         setup->saves = false;
         setup->says = "cannot create the data folder";
       }},
      {"PathBeyondSqlitesLimit",
       [](const fs::path&, Folder* setup) {
         for (int i = 0; i < 5; ++i) setup->dataDir /= std::string(100, 'd');
         setup->saves = false;
         setup->says = "more than the 512 SQLite can open";
       }},
  };
  // A damaged store with the log a kill left: rows only in the log are carried too.
  all.push_back(
      {"DamagedStoreWithItsLog", [](const fs::path&, Folder* setup) {
         const fs::path file = setup->dataDir / "prefs.sqlite3";
         makeStore(setup->dataDir);
         int root = 0;
         const int firstLeaf = pageOfEachRow(file, &root).at(key(0));
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
         for (int i = kRows; i < kRows + 10; ++i)
           sqlite3_exec(
               db, ("INSERT INTO prefs VALUES ('" + key(i) + "', 'int', " + std::to_string(i) + ")").c_str(),
               nullptr, nullptr, nullptr);
         sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         sqlite3_close(db);
         std::string bytes = readBytes(file);
         bytes[std::size_t(firstLeaf - 1) * 4096] ^= static_cast<char>(0x80);
         writeBytes(file, bytes);
         setup->readable = allRows();
         for (int i = kRows; i < kRows + 10; ++i) setup->readable[key(i)] = i;
         setup->says = "and carried the 410 rows";
       }});
  // One bit flipped: in the file header, in the first leaf's page type and first cell pointer, and in the
  // table's root page.
  all.push_back(flip("FlipInTheFileHeader", 1, 16, 0));
  // A leaf whose type byte is damaged still reads as a leaf.
  all.push_back(flip("FlipInTheFirstLeafsType", -1, 0, 7, true));
  all.push_back(flip("FlipInTheKeyIndexsType", 3, 0, 2, true));
  all.push_back(flip("FlipInTheLastPagesCellCount", -2, 4, 5));
  all.push_back(flip("FlipInTheFirstLeafsFirstCell", -1, 8, 3));
  all.push_back(flip("FlipInTheRootPage", 0, 0, 1));
  all.push_back(flip("FlipInTheRootsChildPointer", 0, 12, 6));
  return all;
}

// What a kill leaves of SQLite's own index is no foreign file: zeros before the first header is
// written, or the second copy of the header written and the first not yet. The game says nothing, keeps
// every row and saves (SQLite rebuilds the index from the log, so the file itself is not kept).
TEST(StoreIndexLeftByAKill, IsTheStoresOwnAndRaisesNoLine) {
  std::string unwritten(32768, '\0');
  std::string halfWritten = unwritten;
  const std::uint32_t version = 3007000;
  std::memcpy(halfWritten.data() + 48, &version, sizeof version);
  halfWritten[48 + 12] = 1;  // the header's "initialised" flag
  for (const std::string* index : {&unwritten, &halfWritten}) {
    SCOPED_TRACE(index == &unwritten ? "unwritten" : "half written");
    testtmp::TempDir tmp("kill-index");
    const fs::path data = tmp / "data";
    {
      engine::log::Capture quiet;
      makeStore(data);
    }
    writeBytes(data / "prefs.sqlite3-shm", *index);
    const GameRun run = runGame(data, tmp / "err.txt", {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.storeLines.empty()) << run.storeLines.front();
    const std::map<std::string, int> held = keyRows(data / "prefs.sqlite3");
    for (const auto& [name, value] : allRows())
      EXPECT_TRUE(held.contains(name) && held.at(name) == value) << name;
    EXPECT_EQ(storedInt(data / "prefs.sqlite3", "GameStart"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(, HostileStore, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

// Two copies of the game started at the same moment on a new data folder: both find no table, and both
// must end up saving into the one store (or one says plainly that the other holds it).
TEST(FirstStarts, TwoAtOnceOnANewFolderBothSave) {
  for (int round = 0; round < 20; ++round) {
    testtmp::TempDir tmp("first-starts");
    const fs::path dir = tmp / "data";
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> copies;
    std::vector<int> reports;
    for (int copy = 0; copy < 2; ++copy) {
      int report[2];
      ASSERT_EQ(pipe(report), 0);
      const pid_t pid = fork();
      if (pid == 0) {
        close(go[1]);
        char start;
        if (read(go[0], &start, 1) != 1) _exit(2);
        engine::log::Capture cap;
        const bool saving = Prefs::open(dir);
        Prefs::setInt("Copy" + std::to_string(copy), 1);
        std::string said = saving ? "saving" : "not saving";
        for (const std::string& line : cap.lines()) said += "\n" + line;
        Prefs::close();
        if (write(report[1], said.data(), said.size()) < 0) _exit(3);
        _exit(0);
      }
      close(report[1]);
      copies.push_back(pid);
      reports.push_back(report[0]);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[1]);
    std::string said[2];
    for (int copy = 0; copy < 2; ++copy) {
      char buffer[1024];
      for (ssize_t n; (n = read(reports[copy], buffer, sizeof buffer)) > 0;) said[copy].append(buffer, n);
      close(reports[copy]);
      waitpid(copies[copy], nullptr, 0);
    }
    for (int copy = 0; copy < 2; ++copy) {
      // Sharing the store is the rule; a copy that cannot must say another copy holds it.
      if (said[copy].rfind("saving", 0) != 0) {
        EXPECT_NE(said[copy].find("in use by another copy of the game"), std::string::npos) << said[copy];
      } else {
        EXPECT_EQ(said[copy], "saving") << "round " << round;
        EXPECT_EQ(storedInt(dir / "prefs.sqlite3", "Copy" + std::to_string(copy)), 1)
            << "round " << round << ": " << said[0] << " / " << said[1];
      }
    }
    EXPECT_TRUE(std::none_of(fs::directory_iterator(dir), fs::directory_iterator(), [](const auto& e) {
      return e.path().filename().string().find(".corrupt-") != std::string::npos;
    }));
  }
}

}  // namespace

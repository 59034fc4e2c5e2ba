#include "platform/engine/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "platform/engine/Durability.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/StorePages.h"
#include "platform/host/FileSystem.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Another copy of the game holding the file waits this long at most before a write gives up.
constexpr int kBusyTimeoutMs = 250;
// At open, and while a new file gets its table, a second copy starting at the same moment waits longer:
// the first may be creating the file.
constexpr int kOpenBusyTimeoutMs = 3000;
// Checkpoints run at scene loads; this many log frames (about 32 MB) without one still force one, so
// the log cannot grow without bound in a very long scene.
constexpr int kBackstopCheckpointFrames = 8192;
// The files that belong to a store, moved with it and before it.
constexpr const char* kSiblings[] = {"-wal", "-shm", "-journal"};

void (*g_afterRename)(const fs::path&) = nullptr;
SqliteStore::Journal g_journal = host::filesSharedWithOtherProcesses()
                                     ? SqliteStore::Journal::SharedWal
                                     : SqliteStore::Journal::ExclusiveRollback;

// Never destroyed: a store held in a function's static (the save store's) is made before this list
// and so would be destroyed after it at exit, and its close still takes itself off the list.
std::vector<SqliteStore*>& openStores() {
  static auto* stores = new std::vector<SqliteStore*>;
  return *stores;
}

// Proof that the file itself is damaged; every other failure leaves it where it is.
bool isDamage(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

// Runs one statement and keeps the first column of its first row.
int runSql(sqlite3* db, const char* sql, std::string* firstColumn, std::string* message) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && firstColumn != nullptr) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      *firstColumn = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK && message != nullptr) *message = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  return rc;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                         : std::string();
}

struct SchemaRow {
  std::string type, name, sql;
  bool operator==(const SchemaRow&) const = default;
};

// SQLite's own statistics tables (made by ANALYZE) change no behaviour: exactly these are allowed beside
// the game's table. Anything else named like them (a trigger, a view, other columns) is compared as any
// other object, and refused.
bool isStatisticsTable(const SchemaRow& row) {
  return row.type == "table" &&
         ((row.name == "sqlite_stat1" && row.sql == "CREATE TABLE sqlite_stat1(tbl,idx,stat)") ||
          (row.name == "sqlite_stat4" &&
           row.sql == "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"));
}

// Every object of the file, whatever its name, but SQLite's statistics tables.
int readSchema(sqlite3* db, std::vector<SchemaRow>* rows, std::string* message) {
  sqlite3_stmt* statement = nullptr;
  int rc =
      sqlite3_prepare_v2(db, "SELECT type, name, coalesce(sql, '') FROM sqlite_schema ORDER BY type, name",
                         -1, &statement, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    if ((rc = sqlite3_step(statement)) != SQLITE_ROW) break;
    SchemaRow row{columnText(statement, 0), columnText(statement, 1), columnText(statement, 2)};
    if (!isStatisticsTable(row)) rows->push_back(std::move(row));
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  if (rc != SQLITE_OK) *message = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  return rc;
}

// The schema a file holds once the game has created its table in it, exactly as SQLite records it.
std::vector<SchemaRow> schemaOf(const std::string& createSql) {
  sqlite3* db = nullptr;
  std::vector<SchemaRow> rows;
  std::string message;
  sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
  [[maybe_unused]] int rc = runSql(db, createSql.c_str(), nullptr, &message);
  assert(rc == SQLITE_OK && "the store's own table must be valid SQL");
  readSchema(db, &rows, &message);
  sqlite3_close_v2(db);
  return rows;
}

// What sets the file's schema apart from the game's, for the log line.
std::string schemaDifference(const std::vector<SchemaRow>& found, const std::vector<SchemaRow>& expected) {
  std::string parts;
  auto add = [&](const std::string& part) { parts += (parts.empty() ? "" : "; ") + part; };
  for (const SchemaRow& want : expected) {
    auto same = std::find_if(found.begin(), found.end(),
                             [&](const SchemaRow& r) { return r.type == want.type && r.name == want.name; });
    if (same == found.end()) {
      // SQLite's own objects follow from the table; name only what the game made.
      if (want.name.rfind("sqlite_", 0) != 0) add("no " + want.type + " " + logText(want.name));
    } else if (same->sql != want.sql) {
      add("its " + want.type + " " + logText(want.name) + " is " + logText(same->sql, 160));
    }
  }
  for (const SchemaRow& row : found) {
    bool known = std::any_of(expected.begin(), expected.end(),
                             [&](const SchemaRow& r) { return r.type == row.type && r.name == row.name; });
    if (!known) add("an extra " + row.type + " " + logText(row.name));
  }
  return parts;
}

// "1 row", "3 rows".
std::string counted(std::size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

fs::path withSuffix(fs::path file, const std::string& suffix) { return file += suffix; }

bool present(const fs::path& file) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(file, ec));
}

// A relative path beginning with "file:" would be taken as a URI; "./" keeps it a plain path.
std::string plainPath(const fs::path& file) {
  return file.is_absolute() ? file.string() : (fs::path(".") / file).string();
}

// The file read-only and as it stands on disk, for a folder where SQLite may create no -shm. Built as a
// URI from the absolute path with every byte beyond the unreserved ones percent-encoded.
std::string immutableUri(const fs::path& file) {
  std::error_code ec;
  const std::string path = fs::absolute(file, ec).string();
  std::string uri = "file:";
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
        c == '-' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      static const char* const kHex = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

// The first bytes of a file (fewer when it is shorter).
std::string head(const fs::path& file, std::size_t bytes) {
  std::ifstream in(file, std::ios::binary);
  std::string out(bytes, '\0');
  in.read(out.data(), static_cast<std::streamsize>(bytes));
  out.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return out;
}

std::uint32_t be32(const std::string& bytes, std::size_t at) {
  const auto b = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
  };
  return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

std::uintmax_t sizeOf(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

// The page size in a store's header, or 0 when the file is no SQLite database at all.
std::uint32_t storePageSize(const fs::path& file) {
  const std::string h = head(file, 100);
  if (h.size() < 100 || h.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0) return 0;
  const std::uint32_t size = (static_cast<unsigned char>(h[16]) << 8) | static_cast<unsigned char>(h[17]);
  return size == 1 ? 65536 : size;
}

// Why a -wal cannot be this store's log, from its header alone; empty when it may be.
std::string logHeaderProblem(const fs::path& wal, std::uint32_t pageSize) {
  const std::string h = head(wal, 32);
  if (h.size() < 32) return "it is too short to be a log";
  const std::uint32_t magic = be32(h, 0);
  if ((magic != 0x377f0682 && magic != 0x377f0683) || be32(h, 4) != 3007000) return "it is not an SQLite log";
  if (be32(h, 8) != pageSize)
    return "its pages are " + std::to_string(be32(h, 8)) + " bytes, the store's " + std::to_string(pageSize);
  std::uint32_t s0 = 0, s1 = 0;
  for (std::size_t i = 0; i < 24; i += 8) {
    std::uint32_t a = be32(h, i), b = be32(h, i + 4);
    if ((magic & 1) == 0) {
      std::memcpy(&a, h.data() + i, 4);
      std::memcpy(&b, h.data() + i + 4, 4);
    }
    s0 += a + s1;
    s1 += b + s0;
  }
  if (s0 != be32(h, 24) || s1 != be32(h, 28)) return "its header is damaged";
  return {};
}

// Why a -journal cannot be this store's rollback journal, from its header alone; empty when it may be.
std::string journalHeaderProblem(const fs::path& journal, std::uint32_t pageSize) {
  static const unsigned char kMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  const std::string h = head(journal, 28);
  if (h.size() < 28 || std::memcmp(h.data(), kMagic, sizeof kMagic) != 0)
    return "it is not an SQLite rollback journal";
  if (be32(h, 24) != pageSize)
    return "its pages are " + std::to_string(be32(h, 24)) + " bytes, the store's " + std::to_string(pageSize);
  return {};
}

// Why a -shm cannot be SQLite's index of this store's log: neither copy of its header starts with the
// index version. SQLite writes the second copy, then the first, at every commit, and fills a new index
// with zeros before its first header; so a kill can leave the copies different, or the header all zero,
// and such an index is SQLite's own (it rebuilds it from the log).
std::string indexHeaderProblem(const fs::path& shm) {
  const std::string h = head(shm, 96);
  if (h.find_first_not_of('\0') == std::string::npos) return {};
  auto versionAt = [&h](std::size_t at) {
    std::uint32_t version = 0;
    if (h.size() >= at + 4) std::memcpy(&version, h.data() + at, 4);
    return version;
  };
  if (versionAt(0) != 3007000 && versionAt(48) != 3007000) return "it is not an SQLite log index";
  return {};
}

// Whether another process holds a lock on the given bytes of the file (SQLite's locks are POSIX record
// locks: a running copy holds the index's and the store's while it has them open). Closing the descriptor
// drops every lock this process holds on the file, so it is asked only while the process has no
// connection to it (the store is closed before it opens again).
bool lockedByAnother(const fs::path& file, off_t start, off_t length) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  const bool held = fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// A folder of its own under the system's temporary folder, removed with what it holds when it goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "busgame-store-XXXXXX").string();
    if (!ec && mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

}  // namespace

namespace {
bool g_logCommits = false;
}  // namespace

void SqliteStore::setLogCommits(bool on) { g_logCommits = on; }
bool SqliteStore::logCommits() { return g_logCommits; }

void SqliteStore::setAfterRenameHook(void (*hook)(const fs::path&)) { g_afterRename = hook; }

SqliteStore::Journal SqliteStore::journal() { return g_journal; }
void SqliteStore::setJournal(Journal journal) { g_journal = journal; }

SqliteStore::SqliteStore(Schema schema, Reader read, Carrier carry, Salvager salvage)
    : m_schema(std::move(schema)),
      m_read(std::move(read)),
      m_carry(std::move(carry)),
      m_salvage(std::move(salvage)) {}

SqliteStore::~SqliteStore() { close(); }

bool SqliteStore::writable() const { return m_mode == Mode::Writable; }

sqlite3_stmt* SqliteStore::statement(std::size_t index) const {
  return writable() && index < m_statements.size() ? m_statements[index] : nullptr;
}

std::string SqliteStore::line(const std::string& text) const { return m_schema.label + ": " + text; }

SqliteStore::Attempt SqliteStore::attempt(bool writable, bool immutable) {
  static_assert(SQLITE_VERSION_NUMBER >= 3037000, "needs SQLITE_OPEN_EXRESCODE");
  const bool existed = present(m_file);
  sqlite3* db = nullptr;
  std::string message;
  auto fail = [&](int rc, std::string what) {
    if (message.empty()) message = sqlite3_errstr(rc);
    if ((rc & 0xff) == SQLITE_NOTADB) what = "is not a database";
    if ((rc & 0xff) == SQLITE_BUSY) what = "is in use by another copy of the game";
    Attempt outcome{existed && isDamage(rc) ? Failure::Broken : Failure::Unavailable,
                    what + " (" + logText(message, 200) + ")"};
    sqlite3_close_v2(db);
    return outcome;
  };

  int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
              SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (immutable) flags |= SQLITE_OPEN_URI;
  const std::string name = immutable ? immutableUri(m_file) : plainPath(m_file);
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    if (db != nullptr) message = sqlite3_errmsg(db);
    return fail(rc, "cannot be opened");
  }
  sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
  // Until the file has passed its checks, closing must not fold a log into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (writable && sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "cannot be written");

  const std::vector<SchemaRow> expected = schemaOf(m_schema.createSql);
  // A damaged file with the game's table may still give up most of its rows.
  auto salvage = [&](Attempt outcome) {
    std::vector<SchemaRow> rows;
    std::string ignored;
    if (existed && readSchema(db, &rows, &ignored) == SQLITE_OK) {
      if (rows == expected) {
        m_read(db);
        outcome.salvaged = true;
      } else {
        outcome.foreign = true;
      }
    }
    sqlite3_close_v2(db);
    return outcome;
  };
  std::string check;
  rc = runSql(db, "PRAGMA quick_check", &check, &message);
  if (rc != SQLITE_OK && (rc & 0xff) == SQLITE_CORRUPT && existed)
    return salvage(Attempt{Failure::Broken, "is damaged (" + logText(message, 200) + ")"});
  if (rc != SQLITE_OK) return fail(rc, writable ? "cannot be written" : "cannot be read");
  if (check != "ok")
    return salvage(Attempt{Failure::Broken, "failed its integrity check (" + logText(check, 200) + ")"});
  std::vector<SchemaRow> found;
  rc = readSchema(db, &found, &message);
  if (rc != SQLITE_OK) return fail(rc, "cannot be read");
  bool missing = found.empty();
  auto foreign = [&] {
    sqlite3_close_v2(db);
    Attempt outcome{Failure::Broken,
                    "is not a store of the game's (" + schemaDifference(found, expected) + ")"};
    outcome.foreign = true;
    return outcome;
  };
  if (!missing && found != expected) return foreign();

  if (writable) {
    const bool wal = g_journal == Journal::SharedWal;
    std::string mode;
    // Exclusive: the locks taken from here on (the write lock at the first write) are held until close.
    if (!wal) rc = runSql(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, &message);
    if (rc == SQLITE_OK)
      rc = runSql(db, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=TRUNCATE", &mode, &message);
    if (rc != SQLITE_OK) return fail(rc, "cannot be written");
    if (const char* wanted = wal ? "wal" : "truncate"; mode != wanted)
      log::warning(
          line(logPath(m_file) + " runs in journal mode " + logText(mode) + " in place of " + wanted));
    // A rollback journal is only safe with a sync at each commit; the log is with one at each checkpoint.
    rc = runSql(db, wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr, &message);
    if (rc != SQLITE_OK) return fail(rc, "cannot be written");
    sqlite3_wal_autocheckpoint(db, kBackstopCheckpointFrames);
    if (missing) {
      // Two first starts at once both find no table: the table is made under the write lock, by whichever
      // takes it first, and the other finds it there and reads it.
      rc = runSql(db, "BEGIN IMMEDIATE", nullptr, &message);
      if (rc != SQLITE_OK) return fail(rc, "cannot be written");
      found.clear();
      rc = readSchema(db, &found, &message);
      if (rc == SQLITE_OK && found.empty()) rc = runSql(db, m_schema.createSql.c_str(), nullptr, &message);
      if (rc != SQLITE_OK || (!found.empty() && found != expected)) {
        std::string ignored;
        runSql(db, "ROLLBACK", nullptr, &ignored);
        if (rc != SQLITE_OK) return fail(rc, "cannot be written");
        return foreign();
      }
      rc = runSql(db, "COMMIT", nullptr, &message);
      if (rc != SQLITE_OK) return fail(rc, "cannot be written");
      missing = found.empty();
    }
  }
  if (!missing) {
    rc = m_read(db);
    if (rc != SQLITE_OK) {
      message = sqlite3_errmsg(db);
      Attempt outcome = fail(rc, "cannot be read");
      // The rows read before the damage stay with the owner.
      outcome.salvaged = outcome.failure == Failure::Broken;
      return outcome;
    }
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (writable) {
    // Takes the write lock and lets go at once: a log the process may only read, or another process
    // writing, shows here rather than at the first write of play.
    rc = runSql(db, "BEGIN IMMEDIATE", nullptr, &message);
    if (rc == SQLITE_OK) rc = runSql(db, "COMMIT", nullptr, &message);
    if (rc != SQLITE_OK) return fail(rc, "cannot be written");
  }
  if (!writable) {
    sqlite3_close_v2(db);
    return Attempt{};
  }
  std::vector<sqlite3_stmt*> statements;
  for (const std::string& sql : m_schema.writes) {
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
      message = sqlite3_errmsg(db);
      for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
      return fail(rc, "cannot be set up");
    }
    statements.push_back(statement);
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  m_db = db;
  m_statements = std::move(statements);
  m_mode = Mode::Writable;
  openStores().push_back(this);
  return Attempt{};
}

bool SqliteStore::open(const fs::path& dataDir) {
  close();
  // Whatever the outcome, the folder may have changed (a store made, a damaged one moved aside).
  struct MarkChanged {
    ~MarkChanged() { Durability::changed(); }
  } markChanged;
  const std::string nothingSaved = "; nothing will be saved this run";
  std::error_code ec;
  if (!dataDir.empty()) fs::create_directories(dataDir, ec);
  if (ec) {
    log::error(
        line("cannot create the data folder " + logPath(dataDir) + " (" + ec.message() + ")" + nothingSaved));
    m_read(nullptr);
    return false;
  }
  m_file = dataDir / m_schema.fileName;
  // SQLite opens no file whose full path (with "-journal" added) is longer than its limit; it would say
  // only "unable to open database file".
  const std::string full = fs::absolute(m_file, ec).string() + "-journal";
  if (const int limit = sqlite3_vfs_find(nullptr)->mxPathname; static_cast<int>(full.size()) > limit) {
    log::error(line(logPath(m_file) + " cannot be opened (its full path with \"-journal\" is " +
                    std::to_string(full.size()) + " bytes, more than the " + std::to_string(limit) +
                    " SQLite can open; a shorter data folder lifts this)" + nothingSaved));
    m_read(nullptr);
    m_file.clear();
    return false;
  }
  setOrphansAside();
  setForeignCompanionsAside();
  m_read(nullptr);
  Attempt outcome = attempt(true, false);
  if (outcome.failure == Failure::None) return true;

  if (outcome.failure == Failure::Unavailable && present(m_file)) {
    // Play from what it holds. A WAL file in a folder that takes no -shm opens only as immutable.
    m_read(nullptr);
    Attempt reading = attempt(false, false);
    if (reading.failure == Failure::Unavailable) {
      m_read(nullptr);
      reading = attempt(false, true);
    }
    if (reading.failure == Failure::None) {
      m_mode = Mode::ReadOnly;
      log::error(line(logPath(m_file) + " " + outcome.reason + "; " + m_schema.whenReadOnly + nothingSaved));
      return false;
    }
    if (reading.failure == Failure::Broken) outcome = reading;
  }
  if (outcome.failure == Failure::Unavailable) {
    m_read(nullptr);
    log::error(line(logPath(m_file) + " " + outcome.reason + nothingSaved));
    m_file.clear();
    return false;
  }
  if (!outcome.salvaged) m_read(nullptr);
  // Past the first damaged page: every intact leaf page still gives up its rows (never a foreign file's).
  if (!outcome.foreign && m_salvage) {
    const PageScan scan = scanLeafPages(m_file);
    const Salvaged taken = m_salvage(scan.rows);
    std::string told = taken.carried > 0 ? " and carried the " + counted(taken.carried, "row") +
                                               " it could read into a new store"
                                         : " and started from an empty store";
    const std::size_t lost = taken.refused + scan.damagedCells;
    if (lost > 0 || scan.unreadablePages > 0)
      told += " (left in the file set aside: " + counted(lost, "unusable row") + ", " +
              std::to_string(scan.unreadablePages) + " of " + counted(scan.pages, "page") + " unreadable)";
    return replaceDamaged(outcome.reason,
                          taken.carried > 0 || outcome.salvaged ? Carried::WhatCouldBeRead : Carried::Nothing,
                          told);
  }
  return replaceDamaged(outcome.reason, outcome.salvaged ? Carried::WhatCouldBeRead : Carried::Nothing);
}

void SqliteStore::closeConnection(bool checkpointOnClose) {
  for (sqlite3_stmt* statement : m_statements) sqlite3_finalize(statement);
  m_statements.clear();
  if (m_db != nullptr) {
    // Without a checkpoint the log stays beside the file and is read back at the next open.
    if (!checkpointOnClose) sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
  std::erase(openStores(), this);
}

void SqliteStore::close() {
  closeConnection(m_mode == Mode::Writable);
  m_mode = Mode::Closed;
  m_file.clear();
  m_toldCheckpointFailed = false;
}

bool SqliteStore::moveAside(fs::path* aside, std::string* error) {
  const fs::path base = withSuffix(m_file, ".corrupt-" + utcStamp());
  auto taken = [](const fs::path& name) {
    return present(name) || std::any_of(std::begin(kSiblings), std::end(kSiblings), [&](const char* sibling) {
             return present(withSuffix(name, sibling));
           });
  };
  *aside = base;
  for (int n = 1; taken(*aside); ++n) *aside = withSuffix(base, "-" + std::to_string(n));
  std::error_code ec;
  std::vector<const char*> moved;
  // The log and index first: a store left without its log is read as it is, whereas a log left without
  // its store is deleted by SQLite when a new store is made there.
  for (const char* sibling : kSiblings) {
    const fs::path from = withSuffix(m_file, sibling);
    if (!present(from)) continue;
    fs::rename(from, withSuffix(*aside, sibling), ec);
    if (ec) break;
    moved.push_back(sibling);
    if (g_afterRename != nullptr) g_afterRename(withSuffix(*aside, sibling));
  }
  if (!ec && present(m_file)) {
    fs::rename(m_file, *aside, ec);
    if (!ec && g_afterRename != nullptr) g_afterRename(*aside);
  }
  if (!ec) return true;
  *error = ec.message();
  // Put back what moved, so the store keeps its log.
  for (const char* sibling : moved) fs::rename(withSuffix(*aside, sibling), withSuffix(m_file, sibling), ec);
  return false;
}

void SqliteStore::setOrphansAside() {
  if (!present(withSuffix(m_file, "-wal")) && !present(withSuffix(m_file, "-journal"))) return;
  // The store is looked for after its logs: SQLite makes a store before its logs, so logs seen here
  // beside no store really had none. Looked for first, a store that another copy of the game made
  // between the two looks (two first starts at once) would be missed, and that copy's live log moved.
  if (present(m_file)) return;
  fs::path aside;
  std::string error;
  if (moveAside(&aside, &error))
    log::warning(line("found the log files of " + logPath(m_file) + " without the store; moved them to " +
                      logPath(logPath(aside) + "-*")));
  else
    log::warning(line("found the log files of " + logPath(m_file) +
                      " without the store and cannot move them (" + error + ")"));
}

bool SqliteStore::copyReadsWell(const char* companion) const {
  // Only after a kill or a crash is there a companion to try; a store too large to copy quickly at start-up
  // (the analytics of years) is given the benefit, as when there is no scratch folder.
  constexpr std::uintmax_t kLargestTried = std::uintmax_t{64} << 20;
  if (sizeOf(m_file) > kLargestTried) return true;
  ScratchFolder scratch;
  if (scratch.path().empty()) return true;
  std::error_code ec;
  const fs::path copy = scratch.path() / m_schema.fileName;
  fs::copy_file(m_file, copy, ec);
  if (!ec && companion != nullptr)
    fs::copy_file(withSuffix(m_file, companion), withSuffix(copy, companion), ec);
  if (ec) return true;
  sqlite3* db = nullptr;
  bool good =
      sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
  std::string check, message;
  std::vector<SchemaRow> found;
  good = good && runSql(db, "PRAGMA quick_check", &check, &message) == SQLITE_OK && check == "ok" &&
         readSchema(db, &found, &message) == SQLITE_OK;
  sqlite3_close_v2(db);
  // Objects added beside the game's table are a change made to this store (judged foreign with it); a
  // log that takes the game's table away or changes it comes from another file.
  const std::vector<SchemaRow> expected = schemaOf(m_schema.createSql);
  return good && (found.empty() || std::all_of(expected.begin(), expected.end(), [&](const SchemaRow& row) {
                    return std::find(found.begin(), found.end(), row) != found.end();
                  }));
}

void SqliteStore::moveCompanionAside(const char* suffix, const std::string& problem) {
  const fs::path from = withSuffix(m_file, suffix);
  const std::string stamp = ".foreign-" + utcStamp();
  fs::path to = withSuffix(from, stamp);
  for (int n = 1; present(to); ++n) to = withSuffix(from, stamp + "-" + std::to_string(n));
  std::error_code ec;
  fs::rename(from, to, ec);
  // The index of a log goes with it: it describes that log, not the one SQLite will start.
  const fs::path index = withSuffix(m_file, "-shm");
  const bool withIndex = !ec && std::string_view(suffix) == "-wal" && present(index);
  if (withIndex) fs::rename(index, withSuffix(index, to.string().substr(from.string().size())), ec);
  const std::string what = logPath(from) + " does not belong to " + logPath(m_file) + " (" + problem + ")";
  if (ec)
    log::warning(line(what + " and cannot be moved aside (" + ec.message() + ")"));
  else
    log::warning(line(what + "; moved it" + (withIndex ? " and its index" : "") + " to " + logPath(to)));
}

void SqliteStore::setForeignCompanionsAside() {
  const std::uint32_t pageSize = storePageSize(m_file);
  if (pageSize == 0) return;  // no store, or no database at all: its companions are judged with it
  // A running copy of the game holds the store's lock bytes and its index's: what is beside the store
  // then is that copy's own. Where files are not shared (the browser) there is no other copy to ask.
  const fs::path index = withSuffix(m_file, "-shm");
  if (g_journal == Journal::SharedWal &&
      (lockedByAnother(m_file, 0x40000000, 512) || (present(index) && lockedByAnother(index, 120, 16))))
    return;
  for (const char* suffix : {"-journal", "-wal"}) {
    const fs::path companion = withSuffix(m_file, suffix);
    if (!present(companion) || sizeOf(companion) == 0) continue;
    const bool log = std::string_view(suffix) == "-wal";
    std::string problem =
        log ? logHeaderProblem(companion, pageSize) : journalHeaderProblem(companion, pageSize);
    // Well formed, it may still be another file's: one that turns an intact store into a damaged or
    // foreign one is. Tried on copies, so nothing is played back into the store itself.
    if (problem.empty() && !copyReadsWell(suffix) && copyReadsWell(nullptr))
      problem = "with it the store would read as damaged or foreign";
    if (!problem.empty()) moveCompanionAside(suffix, problem);
  }
  if (present(index) && sizeOf(index) > 0)
    if (const std::string problem = indexHeaderProblem(index); !problem.empty())
      moveCompanionAside("-shm", problem);
}

void SqliteStore::stopSaving(const std::string& reason) {
  log::error(line(logPath(m_file) + " " + reason +
                  "; the file is kept as it is and nothing more will be saved this run"));
  closeConnection(false);
  m_mode = Mode::ReadOnly;
}

bool SqliteStore::replaceDamaged(const std::string& reason, Carried carried, const std::string& told) {
  closeConnection(false);
  m_mode = Mode::ReadOnly;
  fs::path aside;
  std::string error;
  if (!moveAside(&aside, &error)) {
    log::error(line(logPath(m_file) + " " + reason + " and cannot be moved aside (" + error +
                    "); it is left as it is and nothing will be saved this run"));
    return false;
  }
  Attempt fresh = attempt(true, false);
  if (fresh.failure != Failure::None) {
    log::error(line(logPath(m_file) + " " + reason + "; moved it to " + logPath(aside) +
                    ", and a new store " + fresh.reason + "; nothing will be saved this run"));
    return false;
  }
  static const char* const kCarried[] = {" and started from an empty store",
                                         " and carried what could still be read into a new store",
                                         " and carried what the game holds into a new store"};
  log::error(line(logPath(m_file) + " " + reason + "; moved it to " + logPath(aside) +
                  (told.empty() ? kCarried[static_cast<int>(carried)] : told)));
  if (carried == Carried::Nothing) return true;
  m_carrying = true;
  std::string message;
  int rc = runSql(m_db, "BEGIN", nullptr, &message);
  if (rc == SQLITE_OK) m_carry();
  if (rc == SQLITE_OK && writable()) rc = runSql(m_db, "COMMIT", nullptr, &message);
  m_carrying = false;
  Durability::changed();
  if (rc != SQLITE_OK && writable())
    stopSaving("could not take what the game holds (" + logText(message, 200) + ")");
  return writable();
}

bool SqliteStore::commit(sqlite3_stmt* statement, std::string_view what) {
  if (!writable() || statement == nullptr) return false;
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
    sqlite3_reset(statement);
    // A carried value is one write of the transaction replaceDamaged() commits.
    if (!m_carrying) Durability::committed();
    return true;
  }
  const std::string message = sqlite3_errmsg(m_db);
  sqlite3_reset(statement);
  Durability::changed();
  const std::string reason = "could not store " + logText(what) + " (" + logText(message, 200) + ")";
  if (isDamage(rc) && !m_carrying) return replaceDamaged(reason, Carried::WhatTheGameHolds);
  stopSaving(reason);
  return false;
}

void SqliteStore::checkpoint() {
  if (!writable()) return;
  int logFrames = 0;
  int foldedFrames = 0;
  int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &foldedFrames);
  if (foldedFrames > 0) Durability::changed();
  std::string message;
  if (rc == SQLITE_OK && logFrames > 0 && foldedFrames == logFrames) {
    // The first write after a full checkpoint starts the log afresh and waits for its header to reach
    // the disk: that write is made here, during the load, rather than by the first write of play.
    std::string version;
    rc = runSql(m_db, "PRAGMA user_version", &version, &message);
    if (rc == SQLITE_OK) rc = runSql(m_db, ("PRAGMA user_version = " + version).c_str(), nullptr, &message);
  }
  if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY) return;
  const std::string reason = "failed a checkpoint (" + logText(sqlite3_errmsg(m_db), 200) + ")";
  if (isDamage(rc)) {
    replaceDamaged(reason, Carried::WhatTheGameHolds);
  } else if (!m_toldCheckpointFailed) {
    // The log still holds every write; the next checkpoint tries again.
    m_toldCheckpointFailed = true;
    log::warning(line(logPath(m_file) + " " + reason));
  }
}

void SqliteStore::checkpointAll() {
  // A checkpoint may replace a damaged store, which changes the list.
  std::vector<SqliteStore*> stores = openStores();
  for (SqliteStore* store : stores)
    if (std::find(openStores().begin(), openStores().end(), store) != openStores().end()) store->checkpoint();
}

}  // namespace engine

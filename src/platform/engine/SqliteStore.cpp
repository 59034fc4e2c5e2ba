#include "platform/engine/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <ctime>
#include <system_error>

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Another copy of the game holding the file waits this long at most before a write gives up.
constexpr int kBusyTimeoutMs = 250;
// Checkpoints run at scene loads; this many log frames (about 32 MB) without one still force one, so
// the log cannot grow without bound in a very long scene.
constexpr int kBackstopCheckpointFrames = 8192;
// The files that belong to a store, moved with it and before it.
constexpr const char* kSiblings[] = {"-wal", "-shm", "-journal"};

void (*g_afterRename)(const fs::path&) = nullptr;

std::vector<SqliteStore*>& openStores() {
  static std::vector<SqliteStore*> stores;
  return stores;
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

// Every object of the file. SQLite's own statistics tables change no behaviour and are left out.
int readSchema(sqlite3* db, std::vector<SchemaRow>* rows, std::string* message) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db,
                              "SELECT type, name, coalesce(sql, '') FROM sqlite_schema"
                              " WHERE name NOT LIKE 'sqlite\\_stat%' ESCAPE '\\' ORDER BY type, name",
                              -1, &statement, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    if ((rc = sqlite3_step(statement)) != SQLITE_ROW) break;
    rows->push_back({columnText(statement, 0), columnText(statement, 1), columnText(statement, 2)});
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

}  // namespace

namespace {
bool g_logCommits = false;
}  // namespace

void SqliteStore::setLogCommits(bool on) { g_logCommits = on; }
bool SqliteStore::logCommits() { return g_logCommits; }

void SqliteStore::setAfterRenameHook(void (*hook)(const fs::path&)) { g_afterRename = hook; }

SqliteStore::SqliteStore(Schema schema, Reader read, Carrier carry)
    : m_schema(std::move(schema)), m_read(std::move(read)), m_carry(std::move(carry)) {}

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
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Until the file has passed its checks, closing must not fold a log into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (writable && sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "cannot be written");

  const std::vector<SchemaRow> expected = schemaOf(m_schema.createSql);
  // A damaged file with the game's table may still give up most of its rows.
  auto salvage = [&](Attempt outcome) {
    std::vector<SchemaRow> rows;
    std::string ignored;
    if (existed && readSchema(db, &rows, &ignored) == SQLITE_OK && rows == expected) {
      m_read(db);
      outcome.salvaged = true;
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
  const bool missing = found.empty();
  if (!missing && found != expected) {
    sqlite3_close_v2(db);
    return Attempt{Failure::Broken,
                   "is not a store of the game's (" + schemaDifference(found, expected) + ")"};
  }

  if (writable) {
    std::string mode;
    rc = runSql(db, "PRAGMA journal_mode=WAL", &mode, &message);
    if (rc != SQLITE_OK) return fail(rc, "cannot be written");
    if (mode != "wal")
      log::warning(line(logPath(m_file) + " runs in journal mode " + logText(mode) + " in place of WAL"));
    rc = runSql(db, "PRAGMA synchronous=NORMAL", nullptr, &message);
    if (rc != SQLITE_OK) return fail(rc, "cannot be written");
    sqlite3_wal_autocheckpoint(db, kBackstopCheckpointFrames);
    if (missing) {
      rc = runSql(db, m_schema.createSql.c_str(), nullptr, &message);
      if (rc != SQLITE_OK) return fail(rc, "cannot be written");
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
  setOrphansAside();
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
  if (present(m_file) || (!present(withSuffix(m_file, "-wal")) && !present(withSuffix(m_file, "-journal"))))
    return;
  fs::path aside;
  std::string error;
  if (moveAside(&aside, &error))
    log::warning(line("found the log files of " + logPath(m_file) + " without the store; moved them to " +
                      logPath(logPath(aside) + "-*")));
  else
    log::warning(line("found the log files of " + logPath(m_file) +
                      " without the store and cannot move them (" + error + ")"));
}

void SqliteStore::stopSaving(const std::string& reason) {
  log::error(line(logPath(m_file) + " " + reason +
                  "; the file is kept as it is and nothing more will be saved this run"));
  closeConnection(false);
  m_mode = Mode::ReadOnly;
}

bool SqliteStore::replaceDamaged(const std::string& reason, Carried carried) {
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
                  kCarried[static_cast<int>(carried)]));
  if (carried == Carried::Nothing) return true;
  m_carrying = true;
  std::string message;
  int rc = runSql(m_db, "BEGIN", nullptr, &message);
  if (rc == SQLITE_OK) m_carry();
  if (rc == SQLITE_OK && writable()) rc = runSql(m_db, "COMMIT", nullptr, &message);
  m_carrying = false;
  if (rc != SQLITE_OK && writable())
    stopSaving("could not take what the game holds (" + logText(message, 200) + ")");
  return writable();
}

bool SqliteStore::commit(sqlite3_stmt* statement, std::string_view what) {
  if (!writable() || statement == nullptr) return false;
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
    sqlite3_reset(statement);
    return true;
  }
  const std::string message = sqlite3_errmsg(m_db);
  sqlite3_reset(statement);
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

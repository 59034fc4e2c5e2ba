#include "platform/engine/Prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_map>

#include "platform/engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float')), "
    "value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
// Another copy of the game holding the file waits this long at most before a write gives up.
constexpr int kBusyTimeoutMs = 250;

struct Value {
  bool isFloat = false;
  int intValue = 0;
  float floatValue = 0.0f;
};

// Lets find() take a string_view, so a read never builds a std::string.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

using Mirror = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

struct State {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  fs::path file;
  Mirror mirror;

  void closeFile() {
    sqlite3_finalize(upsert);
    upsert = nullptr;
    // The last connection to close checkpoints the log into the file and removes it.
    sqlite3_close_v2(db);
    db = nullptr;
    file.clear();
  }
  ~State() { closeFile(); }
};

State& state() {
  static State s;
  return s;
}

// What open() does with a file it cannot use: a broken one is moved aside and replaced, an
// unavailable one (in use, read-only, disk full, not creatable) is left alone.
enum class Failure { None, Broken, Unavailable };

struct Outcome {
  Failure failure = Failure::None;
  std::string reason;  // completes "<file> ...", e.g. "is not a database"
};

Failure classify(int rc, bool existed) {
  if (!existed) return Failure::Unavailable;
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
      return Failure::Unavailable;
    default:
      return Failure::Broken;
  }
}

// Runs one statement and keeps the first column of its first row. Returns the SQLite result code and,
// on failure, the connection's message.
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

// Sets *missing when there is no prefs table yet, and *problem when the one there is not the table this
// store writes. Returns the SQLite result code.
int inspectTable(sqlite3* db, bool* missing, std::string* problem, std::string* message) {
  std::string type;
  int rc = runSql(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", &type, message);
  if (rc != SQLITE_OK) return rc;
  *missing = type.empty();
  if (*missing) return SQLITE_OK;
  if (type != "table") {
    *problem = "holds a 'prefs' " + type + " where the table belongs";
    return SQLITE_OK;
  }
  struct Column {
    const char* name;
    const char* type;
    bool notNull;
    bool primaryKey;
  };
  static constexpr Column kExpected[] = {
      {"key", "TEXT", false, true}, {"kind", "TEXT", true, false}, {"value", "", true, false}};
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &statement, nullptr);
  std::string found;
  bool matches = true;
  int index = 0;
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    if ((rc = sqlite3_step(statement)) != SQLITE_ROW) break;
    std::string name = columnText(statement, 1);
    std::string declared = columnText(statement, 2);
    bool notNull = sqlite3_column_int(statement, 3) != 0;
    bool primaryKey = sqlite3_column_int(statement, 5) != 0;
    found += (index > 0 ? ", " : "") + name + (declared.empty() ? "" : " " + declared);
    if (index >= 3) {
      matches = false;
    } else {
      const Column& want = kExpected[index];
      // A key declared NOT NULL as well is still a key column.
      matches = matches && name == want.name && sqlite3_stricmp(declared.c_str(), want.type) == 0 &&
                primaryKey == want.primaryKey && (notNull == want.notNull || want.primaryKey);
    }
    ++index;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  if (rc != SQLITE_OK) *message = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  if (rc == SQLITE_OK && (!matches || index != 3))
    *problem = "has a prefs table of the wrong shape (columns: " + found + ")";
  return rc;
}

void skipRow(const fs::path& file, const std::string& key, const std::string& why) {
  log::warning("Prefs: skipped \"" + key + "\" in " + file.string() + ": " + why);
}

// Fills the mirror from the table, skipping rows the game could not have written.
int loadRows(sqlite3* db, const fs::path& file, Mirror* mirror, std::string* message) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &statement, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    if ((rc = sqlite3_step(statement)) != SQLITE_ROW) break;
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT) {
      skipRow(file, columnText(statement, 0), "the key is not text");
      continue;
    }
    std::string key = columnText(statement, 0);
    std::string kind = columnText(statement, 1);
    int valueType = sqlite3_column_type(statement, 2);
    Value value;
    if (kind == "int") {
      if (valueType != SQLITE_INTEGER) {
        skipRow(file, key, "an int key holds " + columnText(statement, 2) + ", which is not an integer");
        continue;
      }
      sqlite3_int64 v = sqlite3_column_int64(statement, 2);
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        skipRow(file, key, "int value " + std::to_string(v) + " is outside the 32-bit range");
        continue;
      }
      value.intValue = static_cast<int>(v);
    } else if (kind == "float") {
      if (valueType != SQLITE_FLOAT) {
        skipRow(file, key, "a float key holds " + columnText(statement, 2) + ", which is not a real number");
        continue;
      }
      double v = sqlite3_column_double(statement, 2);
      if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
        skipRow(file, key, "float value " + columnText(statement, 2) + " is not a finite 32-bit number");
        continue;
      }
      value.isFloat = true;
      value.floatValue = static_cast<float>(v);
    } else {
      skipRow(file, key, "unknown kind '" + kind + "'");
      continue;
    }
    (*mirror)[std::move(key)] = value;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  if (rc != SQLITE_OK) *message = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  return rc;
}

// The integrity check reports several problems, one per line; the log gets one line, of a sane length.
std::string oneLine(std::string text) {
  constexpr std::size_t kMaxLength = 240;
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;) text.replace(at, 1, "; ");
  if (text.size() > kMaxLength) text = text.substr(0, kMaxLength) + "...";
  return text;
}

// Opens, checks and loads one file. On success the connection is in s.db; on failure nothing is left
// open, and a broken file has not been written to, so it can be moved aside as it was found.
Outcome openFile(State& s, const fs::path& file, Mirror* mirror) {
  std::error_code ec;
  const bool existed = fs::exists(file, ec);
  sqlite3* db = nullptr;
  std::string message;
  auto fail = [&](int rc, const std::string& what) {
    Outcome outcome{classify(rc, existed),
                    what + " (" + (message.empty() ? sqlite3_errstr(rc) : message) + ")"};
    sqlite3_close_v2(db);
    mirror->clear();
    return outcome;
  };

  int rc = sqlite3_open_v2(file.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    if (db != nullptr) message = sqlite3_errmsg(db);
    return fail(rc, "cannot be opened");
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Until the file has passed its checks, closing must not fold a log into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  std::string check;
  rc = runSql(db, "PRAGMA quick_check", &check, &message);
  if (rc != SQLITE_OK) {
    if ((rc & 0xff) != SQLITE_NOTADB) return fail(rc, "cannot be read");
    sqlite3_close_v2(db);
    return Outcome{Failure::Broken, "is not a database"};
  }
  if (check != "ok") {
    Outcome outcome{Failure::Broken, "failed its integrity check (" + oneLine(check) + ")"};
    sqlite3_close_v2(db);
    return outcome;
  }
  bool missing = false;
  std::string problem;
  rc = inspectTable(db, &missing, &problem, &message);
  if (rc != SQLITE_OK) return fail(rc, "cannot be read");
  if (!problem.empty()) {
    sqlite3_close_v2(db);
    return Outcome{Failure::Broken, problem};
  }

  if (sqlite3_db_readonly(db, "main") == 1) {
    // Keep what it holds for this run; nothing written can be kept.
    if (!missing) rc = loadRows(db, file, mirror, &message);
    if (rc != SQLITE_OK) return fail(rc, "cannot be read");
    sqlite3_close_v2(db);
    return Outcome{Failure::Unavailable, "is read-only"};
  }

  std::string mode;
  rc = runSql(db, "PRAGMA journal_mode=WAL", &mode, &message);
  if (rc != SQLITE_OK) return fail(rc, "cannot be set up");
  if (mode != "wal")
    log::warning("Prefs: " + file.string() + " runs in journal mode '" + mode + "' in place of WAL");
  rc = runSql(db, "PRAGMA synchronous=NORMAL", nullptr, &message);
  if (rc != SQLITE_OK) return fail(rc, "cannot be set up");
  if (missing) {
    rc = runSql(db, kCreateTable, nullptr, &message);
    if (rc != SQLITE_OK) return fail(rc, "cannot be set up");
  } else {
    rc = loadRows(db, file, mirror, &message);
    if (rc != SQLITE_OK) return fail(rc, "cannot be read");
  }
  sqlite3_stmt* upsert = nullptr;
  rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
  if (rc != SQLITE_OK) {
    message = sqlite3_errmsg(db);
    return fail(rc, "cannot be set up");
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  s.db = db;
  s.upsert = upsert;
  s.file = file;
  return Outcome{};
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

// Renames the file (and its log, index and journal, which belong to it) to an unused
// <file>.corrupt-<UTC time> name. Never replaces an existing file.
bool moveAside(const fs::path& file, fs::path* aside, std::string* error) {
  static const char* const kSiblings[] = {"-wal", "-shm", "-journal"};
  const fs::path base = withSuffix(file, ".corrupt-" + utcStamp());
  std::error_code ec;
  *aside = base;
  for (int n = 1; fs::exists(*aside, ec) || fs::exists(withSuffix(*aside, "-wal"), ec); ++n)
    *aside = withSuffix(base, "-" + std::to_string(n));
  fs::rename(file, *aside, ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  for (const char* sibling : kSiblings) {
    fs::path from = withSuffix(file, sibling);
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, withSuffix(*aside, sibling), ec);
    if (ec) {
      // Left in place it would be read into the new store.
      *error = "moved it to " + aside->string() + " but not its " + sibling + " file: " + ec.message();
      return false;
    }
  }
  return true;
}

void storeValue(std::string_view key, const Value& value) {
  State& s = state();
  auto it = s.mirror.find(key);
  if (it == s.mirror.end())
    s.mirror.emplace(std::string(key), value);
  else
    it->second = value;
  if (s.db == nullptr) return;
  if (value.isFloat && !std::isfinite(value.floatValue)) {
    log::error("Prefs: \"" + std::string(key) +
               "\" was given a float that is not finite; kept for this run only");
    return;
  }
  sqlite3_stmt* upsert = s.upsert;
  // An empty view may have no data pointer, and a null text would bind as NULL.
  sqlite3_bind_text(upsert, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsert, 2, value.isFloat ? "float" : "int", -1, SQLITE_STATIC);
  if (value.isFloat)
    sqlite3_bind_double(upsert, 3, value.floatValue);
  else
    sqlite3_bind_int(upsert, 3, value.intValue);
  int rc = sqlite3_step(upsert);
  if (rc != SQLITE_DONE) {
    std::string message = sqlite3_errmsg(s.db);
    log::error("Prefs: could not store \"" + std::string(key) + "\" in " + s.file.string() + " (" + message +
               "); the value is kept for this run only");
  }
  sqlite3_reset(upsert);
}

}  // namespace

int Prefs::getInt(std::string_view key) { return getInt(key, 0); }

int Prefs::getInt(std::string_view key, int defaultValue) {
  const Mirror& mirror = state().mirror;
  auto it = mirror.find(key);
  return it != mirror.end() && !it->second.isFloat ? it->second.intValue : defaultValue;
}

void Prefs::setInt(std::string_view key, int value) { storeValue(key, Value{false, value, 0.0f}); }

float Prefs::getFloat(std::string_view key) {
  const Mirror& mirror = state().mirror;
  auto it = mirror.find(key);
  return it != mirror.end() && it->second.isFloat ? it->second.floatValue : 0.0f;
}

void Prefs::setFloat(std::string_view key, float value) { storeValue(key, Value{true, 0, value}); }

bool Prefs::open(const fs::path& dataDir) {
  close();
  State& s = state();
  const std::string memoryOnly = "; settings live in memory for this run and will not be kept";
  std::error_code ec;
  if (!dataDir.empty()) fs::create_directories(dataDir, ec);
  if (ec) {
    log::error("Prefs: cannot create the data folder " + dataDir.string() + " (" + ec.message() + ")" +
               memoryOnly);
    return false;
  }
  const fs::path file = dataDir / kFileName;
  Outcome outcome = openFile(s, file, &s.mirror);
  if (outcome.failure == Failure::None) return true;
  if (outcome.failure == Failure::Unavailable) {
    log::error("Prefs: " + file.string() + " " + outcome.reason + memoryOnly);
    return false;
  }

  fs::path aside;
  std::string error;
  if (!moveAside(file, &aside, &error)) {
    log::error("Prefs: " + file.string() + " " + outcome.reason + " and cannot be moved aside (" + error +
               "); it is left as it is" + memoryOnly);
    return false;
  }
  log::error("Prefs: " + file.string() + " " + outcome.reason + "; moved it to " + aside.string() +
             " and started from an empty store");
  outcome = openFile(s, file, &s.mirror);
  if (outcome.failure == Failure::None) return true;
  s.mirror.clear();
  log::error("Prefs: a new store at " + file.string() + " " + outcome.reason + memoryOnly);
  return false;
}

void Prefs::openInMemory() { close(); }

void Prefs::close() {
  State& s = state();
  s.closeFile();
  s.mirror.clear();
}

fs::path Prefs::path() { return state().file; }

}  // namespace engine

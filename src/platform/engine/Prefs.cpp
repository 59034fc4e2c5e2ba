#include "platform/engine/Prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/SqliteStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float')), "
    "value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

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

int loadRows(sqlite3* db, Mirror* mirror);
bool writeValue(std::string_view key, const Value& value);

struct State {
  Mirror mirror;
  SqliteStore store{SqliteStore::Schema{"Prefs", "prefs.sqlite3", kCreateTable, {kUpsert}},
                    [this](sqlite3* db) {
                      if (db == nullptr) {
                        mirror.clear();
                        return SQLITE_OK;
                      }
                      return loadRows(db, &mirror);
                    },
                    // A damaged store was replaced: what the game holds goes into the new one.
                    [this] {
                      for (const auto& [key, value] : mirror)
                        if (!writeValue(key, value)) return;
                    }};
};

State& state() {
  static State s;
  return s;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                         : std::string();
}

void skipRow(const std::string& key, const std::string& why) {
  log::warning("Prefs: skipped " + logText(key) + " in " + logPath(state().store.path()) + ": " + why);
}

// Fills the mirror from the table, skipping rows the game could not have written.
int loadRows(sqlite3* db, Mirror* mirror) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &statement, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    if ((rc = sqlite3_step(statement)) != SQLITE_ROW) break;
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT) {
      skipRow(columnText(statement, 0), "the key is not text");
      continue;
    }
    std::string key = columnText(statement, 0);
    std::string kind = columnText(statement, 1);
    const std::string shown = logText(columnText(statement, 2));
    int valueType = sqlite3_column_type(statement, 2);
    Value value;
    if (kind == "int") {
      if (valueType != SQLITE_INTEGER) {
        skipRow(key, "an int key holds " + shown + ", which is not an integer");
        continue;
      }
      sqlite3_int64 v = sqlite3_column_int64(statement, 2);
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        skipRow(key, "int value " + std::to_string(v) + " is outside the 32-bit range");
        continue;
      }
      value.intValue = static_cast<int>(v);
    } else if (kind == "float") {
      if (valueType != SQLITE_FLOAT) {
        skipRow(key, "a float key holds " + shown + ", which is not a real number");
        continue;
      }
      double v = sqlite3_column_double(statement, 2);
      if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
        skipRow(key, "float value " + shown + " is not a finite 32-bit number");
        continue;
      }
      value.isFloat = true;
      value.floatValue = static_cast<float>(v);
    } else {
      skipRow(key, "unknown kind " + logText(kind));
      continue;
    }
    (*mirror)[std::move(key)] = value;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(statement);
  return rc;
}

// Written once the value is in the file (--log-commits): a test that kills the game at random moments
// learns from it which writes had returned. The value is printed so that it reads back exactly.
void logCommitted(std::string_view key, const Value& value) {
  char number[32];
  if (value.isFloat)
    std::snprintf(number, sizeof number, "float %.9g", static_cast<double>(value.floatValue));
  else
    std::snprintf(number, sizeof number, "int %d", value.intValue);
  log::info("Prefs: committed " + logText(key) + " " + number);
}

// Commits one value to the file. Returns false when it is not in the file.
bool writeValue(std::string_view key, const Value& value) {
  SqliteStore& store = state().store;
  sqlite3_stmt* upsert = store.statement(0);
  if (upsert == nullptr) return false;
  if (value.isFloat && !std::isfinite(value.floatValue)) {
    log::error("Prefs: " + logText(key) + " was given a float that is not finite; kept for this run only");
    return true;
  }
  // An empty view may have no data pointer, and a null text would bind as NULL.
  sqlite3_bind_text(upsert, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsert, 2, value.isFloat ? "float" : "int", -1, SQLITE_STATIC);
  if (value.isFloat)
    sqlite3_bind_double(upsert, 3, value.floatValue);
  else
    sqlite3_bind_int(upsert, 3, value.intValue);
  if (!store.commit(upsert, key)) return false;
  if (SqliteStore::logCommits()) logCommitted(key, value);
  return true;
}

void storeValue(std::string_view key, const Value& value) {
  Mirror& mirror = state().mirror;
  auto it = mirror.find(key);
  if (it == mirror.end())
    mirror.emplace(std::string(key), value);
  else
    it->second = value;
  writeValue(key, value);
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

bool Prefs::open(const fs::path& dataDir) { return state().store.open(dataDir); }

void Prefs::openInMemory() { close(); }

void Prefs::close() {
  State& s = state();
  s.store.close();
  s.mirror.clear();
}

fs::path Prefs::path() { return state().store.path(); }

bool Prefs::saving() { return state().store.writable(); }

void Prefs::checkpoint() { SqliteStore::checkpointAll(); }

}  // namespace engine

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

// The value column has no declared type, so SQLite keeps a value in the form it was bound: a float
// of 1.0 stays a real number and does not become an integer.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float')), "
    "value NOT NULL)";
// On an existing key both kind and value are replaced, so a row never pairs a new value with its
// old kind.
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
SqliteStore::Salvaged salvageRows(const std::vector<StoredRow>& rows, Mirror* mirror);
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
                      // Calls writeValue and not storeValue, so the map is not changed while it is
                      // being walked. The first failed write ends the copying.
                      for (const auto& [key, value] : mirror)
                        if (!writeValue(key, value)) return;
                    },
                    [this](const std::vector<StoredRow>& rows) { return salvageRows(rows, &mirror); }};
};

State& state() {
  static State s;
  return s;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  // The text is fetched before its length because fetching may convert the value, and the byte
  // count then belongs to the converted form. Using that count keeps zero bytes inside a text.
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

// Whether text is well-formed UTF-8 (a key the game wrote always is; a damaged one often is not).
bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xc2 && lead < 0xe0 ? 2
                               : lead >= 0xe0 && lead < 0xf0 ? 3
                               : lead >= 0xf0 && lead < 0xf5 ? 4
                                                             : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i)
      if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return false;
    at += length;
  }
  return true;
}

// Rows read from the pages of a damaged store, past what SQLite could read: a row of the prefs table
// (key, kind, value) is taken when its values are ones the game could have written, and the mirror does
// not hold its key already (SQLite's reading of it comes first). The same checks as loadRows().
SqliteStore::Salvaged salvageRows(const std::vector<StoredRow>& rows, Mirror* mirror) {
  using Type = StoredValue::Type;
  SqliteStore::Salvaged taken;
  std::unordered_map<std::string, bool> seen;
  for (const StoredRow& row : rows) {
    // The schema table's rows and any other table's have another shape.
    if (row.columns.size() != 3 || row.columns[1].type != Type::Text) continue;
    const StoredValue& key = row.columns[0];
    const std::string& kind = row.columns[1].bytes;
    const StoredValue& stored = row.columns[2];
    Value value;
    bool usable = key.type == Type::Text && isUtf8(key.bytes);
    if (usable && kind == "int") {
      usable = stored.type == Type::Integer && stored.integer >= std::numeric_limits<int>::min() &&
               stored.integer <= std::numeric_limits<int>::max();
      value.intValue = static_cast<int>(stored.integer);
    } else if (usable && kind == "float") {
      usable = stored.type == Type::Real && std::isfinite(stored.real) &&
               std::fabs(stored.real) <= std::numeric_limits<float>::max();
      value.isFloat = true;
      value.floatValue = static_cast<float>(stored.real);
    } else {
      usable = false;
    }
    if (!usable) {
      ++taken.refused;
      continue;
    }
    if (!seen.emplace(key.bytes, true).second) continue;  // a second copy of a key is not a second row
    ++taken.carried;
    if (mirror->find(key.bytes) == mirror->end()) mirror->emplace(key.bytes, value);
  }
  return taken;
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
  // The mirror changes first, so reads in this run see the new value even if the write fails, and
  // a refill would include it. A std::string is built only for a key not seen before.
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
  // A key of the other kind counts as absent: after setFloat("Volume", 0.5f), getInt("Volume", 3)
  // gives 3.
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
  // Values that never reached the file are lost once the mirror is cleared.
  s.store.close();
  s.mirror.clear();
}

fs::path Prefs::path() { return state().store.path(); }

bool Prefs::saving() { return state().store.writable(); }

void Prefs::checkpoint() { SqliteStore::checkpointAll(); }

}  // namespace engine

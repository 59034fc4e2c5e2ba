/*
 * Keeps progression events both in memory and as rows in a SQLite file. addProgressionEvent stamps
 * an event, appends it to the list, then lets writeEvent bind it to the store's insert statement
 * and commit it. All calls share one State, and an event whose write fails still stays in the
 * list.
 */
#include "platform/analytics/Analytics.h"

#include <sqlite3.h>

#include <chrono>

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/SqliteStore.h"

namespace analytics {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE progression(id INTEGER PRIMARY KEY AUTOINCREMENT, at_ms INTEGER NOT NULL, status INTEGER "
    "NOT "
    "NULL, first TEXT NOT NULL, second TEXT NOT NULL)";
constexpr const char* kInsert =
    "INSERT INTO progression(at_ms, status, first, second) VALUES (?1, ?2, ?3, ?4)";

bool writeEvent(const ProgressionEvent& event);

struct State {
  std::vector<ProgressionEvent> events;
  // The event being written, carried into a new file if the write found the old one damaged.
  const ProgressionEvent* writing = nullptr;
  engine::SqliteStore store{
      engine::SqliteStore::Schema{
          "analytics", "analytics.sqlite3", kCreateTable, {kInsert}, "the game plays on without analytics"},
      // Rows are only ever added; nothing is read back.
      [](sqlite3*) { return SQLITE_OK; },
      [this] {
        // Runs writeEvent again for the pending event, this time against the new file. Outside
        // addProgressionEvent the pointer is null and nothing is carried over.
        if (writing != nullptr) writeEvent(*writing);
      }};
};

State& state() {
  static State s;
  return s;
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool writeEvent(const ProgressionEvent& event) {
  engine::SqliteStore& store = state().store;
  // Index 0 is kInsert, the schema's only statement. Without it the event is not written.
  sqlite3_stmt* insert = store.statement(0);
  if (insert == nullptr) return false;
  sqlite3_bind_int64(insert, 1, event.atMs);
  sqlite3_bind_int(insert, 2, static_cast<int>(event.status));
  // SQLITE_STATIC makes SQLite keep the pointer without copying, so the strings must stay alive
  // and unchanged until the insert has run. The event in State's list does.
  sqlite3_bind_text(insert, 3, event.first.c_str(), static_cast<int>(event.first.size()), SQLITE_STATIC);
  sqlite3_bind_text(insert, 4, event.second.c_str(), static_cast<int>(event.second.size()), SQLITE_STATIC);
  if (!store.commit(insert, "progression event")) return false;
  // Once the row is in the file (--log-commits: a kill test learns from it which writes had returned).
  if (engine::SqliteStore::logCommits())
    engine::log::info("analytics: committed status " + std::to_string(static_cast<int>(event.status)) + " " +
                      engine::logText(event.first) + " " + engine::logText(event.second));
  return true;
}

}  // namespace

bool Analytics::open(const std::filesystem::path& dataDir) { return state().store.open(dataDir); }

void Analytics::close() { state().store.close(); }

void Analytics::addProgressionEvent(ProgressionStatus status, const std::string& first,
                                    const std::string& second) {
  State& s = state();
  s.events.push_back(ProgressionEvent{status, first, second, nowMs()});
  // Points into the vector, so it holds only until the next push_back or clear; it is reset to
  // null before returning.
  s.writing = &s.events.back();
  writeEvent(s.events.back());
  s.writing = nullptr;
}

const std::vector<ProgressionEvent>& Analytics::events() { return state().events; }

// Empties only the list in memory; committed rows stay in the file.
void Analytics::clearEvents() { state().events.clear(); }

std::filesystem::path Analytics::path() { return state().store.path(); }

}  // namespace analytics

#pragma once
// The analytics SDK layer: progression events, one committed row each in <dataDir>/analytics.sqlite3,
// table progression(id INTEGER PRIMARY KEY AUTOINCREMENT, at_ms INTEGER NOT NULL, status INTEGER NOT
// NULL, first TEXT NOT NULL, second TEXT NOT NULL), at_ms the UTC time in milliseconds since 1970.
//
// The file is kept by the same rules as the progress store (engine::SqliteStore): a damaged or foreign
// file is moved aside, never deleted, and a new one started; a file that is locked, read-only or on a
// full disk is left alone and the game plays on without analytics, saying so once. Every event of the
// run is also kept in memory (tests, and a run with no file). One connection per process.
//
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace analytics {

enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

struct ProgressionEvent {
  ProgressionStatus status;
  std::string first;
  std::string second;
  std::int64_t atMs;  // UTC, milliseconds since 1970
};

class Analytics {
 public:
  // Events go to <dataDir>/analytics.sqlite3 from now on. Returns false when they will not be written
  // this run (the reason is in the log).
  static bool open(const std::filesystem::path& dataDir);
  static void close();
  static void addProgressionEvent(ProgressionStatus status, const std::string& first,
                                  const std::string& second);
  // Every event recorded in this run, oldest first.
  static const std::vector<ProgressionEvent>& events();
  static void clearEvents();
  // The file events go to, or empty.
  static std::filesystem::path path();
};

}  // namespace analytics

#pragma once
// The persistent store of the game's progress and settings: 32-bit integer and float values under
// case-sensitive string keys ("Restart", "RestartLevel" and "restartlevel" are three keys).
//
// Reads come from an in-memory copy and never touch the disk or allocate. Every write is committed to
// the SQLite file <dataDir>/prefs.sqlite3 before the call returns, so a crash or kill of the game loses
// nothing written. The file runs in WAL mode with synchronous=NORMAL: the log is synced to the disk only
// at checkpoints, so a power cut or OS crash may roll back the writes made since the last checkpoint;
// the file itself stays consistent and the values read back are each one the game wrote.
//
// Each key holds one kind of value. Reading a key that is absent, or that holds the other kind, gives 0,
// 0.0 or the given default; writing a key with the other kind replaces its value and kind.
//
// The file is kept safe by SqliteStore: a damaged or foreign file is moved aside (with its log files) and
// replaced, after a failed write with the values the game holds carried over; a file that is only
// unavailable (full disk, read-only folder, a log it may not open) is kept as it is and the game plays
// from what it read, nothing saved. Rows with unusable values are skipped with a warning. With no file
// the store lives in memory for this run, which is also the state before open() is called.
//
// Writes only append to the log during play; checkpoint() at each scene load folds it into the file.
//
// Main thread only, like the rest of the engine.

#include <filesystem>
#include <string_view>

namespace engine {

class Prefs {
 public:
  static int getInt(std::string_view key);
  static int getInt(std::string_view key, int defaultValue);
  static void setInt(std::string_view key, int value);
  static float getFloat(std::string_view key);
  static void setFloat(std::string_view key, float value);

  // Opens or creates <dataDir>/prefs.sqlite3 (creating dataDir if needed) and loads its values, in place
  // of any store opened before. Returns false when nothing will be saved this run (the reason is in the
  // log): the values come from the file if it could be read, else the store starts empty.
  static bool open(const std::filesystem::path& dataDir);
  // An empty store that lives in memory only (tests).
  static void openInMemory();
  // Closes the file; the store is then empty and lives in memory, as before open().
  static void close();
  // The file the values came from, or an empty path while the store lives in memory.
  static std::filesystem::path path();
  // Whether writes reach the file.
  static bool saving();
  // Folds the write-ahead logs of the game's stores into their files. Called at each scene load, so a
  // write during play never waits for one.
  static void checkpoint();
};

}  // namespace engine

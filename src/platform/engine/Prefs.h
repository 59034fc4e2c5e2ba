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
// A store that cannot be opened, is not a database, fails its integrity check or holds a "prefs" table of
// the wrong shape is moved aside as prefs.sqlite3.corrupt-<UTC time> with one error line, and the game
// starts from an empty store. Rows with unusable values are skipped with a warning. When no file can be
// used at all the store lives in memory for this run, which is also the state before open() is called.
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
  // of any store opened before. Returns false only when no file could be used and the store lives in
  // memory for this run (the reason is in the log).
  static bool open(const std::filesystem::path& dataDir);
  // An empty store that lives in memory only (tests).
  static void openInMemory();
  // Closes the file; the store is then empty and lives in memory, as before open().
  static void close();
  // The file in use, or an empty path while the store lives in memory.
  static std::filesystem::path path();
};

}  // namespace engine

#pragma once
// One SQLite file the game keeps in its data folder (the progress store, the analytics events): how it is
// opened, checked, set aside and written. The owner (Prefs, Analytics) holds the values and says how to
// read and write its one table; everything about keeping the file safe lives here, once.
//
// The rule that shapes it: a file is moved aside only on proof that it is damaged or foreign, never
// because it is unavailable.
// - Damaged: SQLite reports it corrupt or not a database (at open or at any later write or checkpoint),
//   or it fails the quick check. Foreign: its schema is not exactly the one the game creates (same
//   table text, so the same columns, types, collation, key and constraints; no trigger, index, view or
//   other table beside it). Either is moved aside as <file>.corrupt-<UTC time> together with its
//   -wal/-shm/-journal (those first, so a kill between renames never leaves a log without its store)
//   and a fresh file takes its place. What the owner holds is carried into it: after a failed write
//   everything it holds, at open the rows a damaged file still gives up (never those of a foreign one):
//   what SQLite reads, then every row on the intact leaf pages past the damage (StorePages.h, through
//   the owner's Salvager, which checks each value). The line says how many rows were carried and left.
//   The schema check compares every object of the file whatever its name; only SQLite's own statistics
//   tables, exactly as ANALYZE makes them, may stand beside the table.
// - Foreign companions: before SQLite opens the file, a -journal, -wal or -shm beside it that cannot be
//   its own (no SQLite header, another page size, a damaged log header, or one that turns the intact
//   store into a damaged or foreign one, tried on copies in a scratch folder) is moved aside as
//   <companion>.foreign-<UTC time> with one line saying so; the store then opens without it. Skipped
//   while another process holds the store's locks: its files are that copy's own.
// - First starts: a new file gets its table under the write lock after a second look, so two copies
//   starting at once on a new folder share the store. A copy that still cannot take the lock says the
//   file is in use by another copy of the game.
// - Unavailable: anything else (full disk, read-only folder or mount, a file or log it may not open,
//   another process holding the lock, an I/O error). The file stays where it is, untouched: the game
//   plays from what could be read and one line says that nothing more will be saved this run. A path
//   longer than SQLite can open is said so, as unavailable, before SQLite is asked.
//
// The file is opened by its plain path (never taken as a URI, whatever the folder is called). Writes
// are committed before commit() returns. The journal follows the file system (Journal below): on the
// desktop WAL (synchronous=NORMAL), where SQLite's automatic checkpoint is held back during play:
// checkpointAll() at each scene load folds the logs into the files, so a write in play only appends to
// the log; a backstop checkpoint still runs if a log grows very large.
//
// Main thread only; one connection per file per process.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/StorePages.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteStore {
 public:
  struct Schema {
    std::string label;                // starts each log line: "Prefs", "analytics"
    std::string fileName;             // in the data folder, e.g. "prefs.sqlite3"
    std::string createSql;            // the statement that creates the one table
    std::vector<std::string> writes;  // statements prepared at each open, reached by statement(i)
    // What the game does with a file it can read but not write, for the log line.
    std::string whenReadOnly = "playing from what it holds";
  };
  // Reads the rows of a checked file into the owner, replacing whatever it read before (an attempt
  // that fails half way is followed by another). Returns an SQLite result code.
  using Reader = std::function<int(sqlite3* db)>;
  // Writes what the owner holds into a fresh file that replaced a damaged one, through statement() and
  // commit(); runs inside one transaction.
  using Carrier = std::function<void()>;

  // Takes the rows read straight from the pages of a damaged file (StorePages.h), after the Reader gave
  // what SQLite could read: checks each row's values and takes those it can use and does not hold yet.
  struct Salvaged {
    std::size_t carried = 0;  // rows of the owner's table, taken or held already
    std::size_t refused = 0;  // rows of its table whose values it cannot use
  };
  using Salvager = std::function<Salvaged(const std::vector<StoredRow>& rows)>;

  SqliteStore(Schema schema, Reader read, Carrier carry, Salvager salvage = nullptr);
  ~SqliteStore();
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // Opens or creates <dataDir>/<fileName> (creating dataDir if needed) and reads it. Returns true when
  // the file will take writes; false when the owner plays from what was read (or from nothing) and
  // nothing will be saved, the reason logged once.
  bool open(const std::filesystem::path& dataDir);
  void close();

  // The file values came from (also when it is read-only), or empty.
  const std::filesystem::path& path() const { return m_file; }
  bool writable() const;
  // A prepared write from the schema, or nullptr when nothing is saved.
  sqlite3_stmt* statement(std::size_t index) const;
  // Steps the bound statement and resets it. Returns whether the write is in the file. A damaged file is
  // replaced (the owner's values carried over); an unavailable one stops taking writes for this run.
  // `what` names the write in the log (a key, "progression event").
  bool commit(sqlite3_stmt* statement, std::string_view what);
  // Folds this file's log into it.
  void checkpoint();
  // Folds the logs of every open store into their files: call at a scene load, never during play.
  static void checkpointAll();

  // Whether the owners write a line once each write is in its file ("Prefs: committed ...", "analytics:
  // committed ..."): off unless asked for (--log-commits), as a test that kills the game reads them.
  static void setLogCommits(bool on);
  static bool logCommits();

  // How the files are journaled, from what the file system can do (host::filesSharedWithOtherProcesses):
  // - SharedWal (the desktop): WAL, its -shm index shared with any other copy of the game that opens the
  //   store, which POSIX locks keep apart.
  // - ExclusiveRollback (the browser, whose file system has no shared memory and no other process): a
  //   rollback journal truncated after each commit (journal_mode=TRUNCATE, synchronous=FULL), the file
  //   held by its one connection (locking_mode=EXCLUSIVE). No -wal or -shm is made, and an emptied
  //   journal is all that stays beside the store between writes; checkpoints have nothing to do.
  enum class Journal { SharedWal, ExclusiveRollback };
  static Journal journal();
  // Tests: the journal of the stores opened from now on.
  static void setJournal(Journal journal);

  // Tests only: called after each rename while a file is moved aside (lets a test stop the process
  // between two renames, as a kill would).
  static void setAfterRenameHook(void (*hook)(const std::filesystem::path& movedTo));

 private:
  enum class Mode { Closed, Writable, ReadOnly };
  enum class Failure { None, Broken, Unavailable };
  enum class Carried { Nothing, WhatCouldBeRead, WhatTheGameHolds };
  struct Attempt {
    Failure failure = Failure::None;
    std::string reason;     // completes "<file> ...", e.g. "is not a database"
    bool salvaged = false;  // a damaged file whose readable rows the owner now holds
    bool foreign = false;   // its schema is readable and not the game's: none of its rows are taken
  };

  Attempt attempt(bool writable, bool immutable);
  bool moveAside(std::filesystem::path* aside, std::string* error);
  void setOrphansAside();
  void setForeignCompanionsAside();
  void moveCompanionAside(const char* suffix, const std::string& problem);
  bool copyReadsWell(const char* companion) const;
  bool replaceDamaged(const std::string& reason, Carried carried, const std::string& told = {});
  void stopSaving(const std::string& reason);
  void closeConnection(bool checkpointOnClose);
  std::string line(const std::string& text) const;

  Schema m_schema;
  Reader m_read;
  Carrier m_carry;
  Salvager m_salvage;
  sqlite3* m_db = nullptr;
  std::vector<sqlite3_stmt*> m_statements;
  std::filesystem::path m_file;
  Mode m_mode = Mode::Closed;
  bool m_carrying = false;
  bool m_toldCheckpointFailed = false;
};

}  // namespace engine

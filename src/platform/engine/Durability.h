#pragma once
// When the game's saves last. On the desktop a store's write is in its file before the call returns
// (SqliteStore) and nothing here does anything. In the browser the data folder lives in the page's memory
// and is copied to the browser's own storage (IndexedDB) by a sync that runs while frames go on: a write
// lasts once the sync started after it has completed.
//
// The stores call committed() after each write in their files and changed() after any other change to
// them (a store made, a log folded in, a damaged file moved aside). World::step calls endFrame() last:
// a frame that changed something starts one sync there. Never more than one sync runs at a time; a change
// made while one runs starts the next as soon as it completes. No frame ever waits for a sync.
//
// A sync that fails is said once (the game plays on; nothing written since the last good sync lasts) and
// the next change tries again with everything since. A tab that hands its saves to another (release())
// makes one last sync of what it holds, then syncs no more and says so once.
//
// Main thread only.

#include <cstdint>
#include <string_view>

namespace engine {

class Durability {
 public:
  // How the data folder reaches lasting storage. start() begins one sync; its end is reported through
  // Durability::finished(), from inside start() or later. released() is told once a release() is done.
  class Sync {
   public:
    virtual ~Sync() = default;
    virtual void start() = 0;
    virtual void released() {}
  };

  // The sync of this target, chosen once at start-up before the stores open: none on the desktop, the
  // browser's storage in the browser build (where it may also say that nothing will be saved).
  static void usePlatformSync();
  // Another sync (tests), or none. Starts afresh: nothing changed, nothing in flight, no counts.
  static void setSync(Sync* sync);

  // A write is in a store's file / some other change was made to the store's files.
  static void committed();
  static void changed();
  // The end of a frame: starts a sync when something changed and none is in flight.
  static void endFrame();
  // Starts a sync now if one is due (the page is being hidden, and frames may stop).
  static void flush();
  // The sync started last has ended; ok false with the reason when nothing of it lasted.
  static void finished(bool ok, std::string_view error = {});
  // Hands the saves to another owner: one last sync if anything changed, then Sync::released().
  static void release();
  // Nothing will be saved this run (no lasting storage to be had): says so once, and syncs nothing.
  static void unavailable(std::string_view reason);

  // Writes committed, and how many of them have lasted (those before the last sync that completed).
  static std::uint64_t writes();
  static std::uint64_t persistedWrites();
  static bool syncing();
  static std::uint64_t syncsStarted();
  // How long the last completed sync took, in milliseconds.
  static double lastSyncMs();
};

}  // namespace engine

/*
 * Keeps one process-wide record of changes and syncs and decides when the next sync may start.
 * Changes only set a flag and count; endFrame() and flush() turn the flag into a sync through
 * begin(), and the sync's report comes back through finished(), which settles the counts and then
 * starts another sync or ends a pending release. setSync() has to come before all this, as it
 * wipes the record.
 */
#include "platform/engine/Durability.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/SqliteStore.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

struct State {
  Durability::Sync* sync = nullptr;
  bool dirty = false;
  bool inFlight = false;
  bool releasing = false;
  bool released = false;
  bool unavailable = false;
  bool toldFailure = false;
  std::uint64_t writes = 0;
  std::uint64_t covered = 0;  // the writes the sync in flight carries
  std::uint64_t persisted = 0;
  std::uint64_t syncs = 0;
  double lastMs = 0.0;
  Clock::time_point startedAt;
};

State& state() {
  static State s;
  return s;
}

// The state is set before start() because a sync may report its end from inside that call, and
// finished() ignores a report while inFlight is false. With dirty cleared first, a change made
// during the sync marks the next one.
void begin() {
  State& s = state();
  s.inFlight = true;
  s.dirty = false;
  s.covered = s.writes;
  ++s.syncs;
  s.startedAt = Clock::now();
  s.sync->start();
}

bool mayStart() {
  const State& s = state();
  return s.sync != nullptr && !s.unavailable && !s.released && !s.inFlight;
}

void endRelease() {
  State& s = state();
  s.released = true;
  s.releasing = false;
  log::warning(
      "saves: the game was opened in another tab, which keeps the saves from now on; nothing more is "
      "saved in this one");
  s.sync->released();
}

}  // namespace

void Durability::setSync(Sync* sync) {
  state() = State{};
  state().sync = sync;
}

void Durability::committed() {
  ++state().writes;
  changed();
}

void Durability::changed() { state().dirty = true; }

void Durability::endFrame() {
  if (state().dirty && mayStart()) begin();
}

void Durability::flush() { endFrame(); }

void Durability::finished(bool ok, std::string_view error) {
  State& s = state();
  if (!s.inFlight) return;  // a report with no sync started: nothing to account for
  s.inFlight = false;
  s.lastMs = std::chrono::duration<double, std::milli>(Clock::now() - s.startedAt).count();
  if (ok) {
    const std::uint64_t before = s.persisted;
    // With 5 writes at the start and 2 more during the sync, this becomes 5 while writes is 7; the
    // next sync covers all 7.
    s.persisted = s.covered;
    if (s.toldFailure) {
      s.toldFailure = false;
      log::info("saves: written to the browser's storage again");
    }
    // A sync started by changed() alone carries no new writes, so it logs nothing.
    if (SqliteStore::logCommits() && s.persisted > before) {
      char ms[32];
      std::snprintf(ms, sizeof ms, "%.1f", s.lastMs);
      log::info("saves: persisted " + std::to_string(s.persisted - before) + " writes in " + ms + " ms");
    }
  } else if (!s.toldFailure) {
    // The next change syncs everything since the last good sync, so nothing is lost by waiting for it.
    s.toldFailure = true;
    log::error("saves: could not be written to the browser's storage (" + logText(error, 200) +
               "); the game plays on, and tries again at the next save");
  }
  // New changes go before a pending release, so that the last sync holds them. A failed sync does
  // not set dirty, so it is not repeated here unless something changed meanwhile.
  if (s.dirty && !s.released)
    begin();
  else if (s.releasing)
    endRelease();
}

void Durability::release() {
  State& s = state();
  if (s.sync == nullptr || s.released || s.releasing) return;
  s.releasing = true;
  if (s.inFlight) return;  // finished() ends the release
  if (s.dirty && !s.unavailable)
    begin();
  else
    endRelease();
}

void Durability::unavailable(std::string_view reason) {
  State& s = state();
  if (s.unavailable) return;
  s.unavailable = true;
  log::error("saves: " + std::string(reason) + "; the game plays, and nothing will be saved");
}

std::uint64_t Durability::writes() { return state().writes; }
std::uint64_t Durability::persistedWrites() { return state().persisted; }
bool Durability::syncing() { return state().inFlight; }
std::uint64_t Durability::syncsStarted() { return state().syncs; }
double Durability::lastSyncMs() { return state().lastMs; }

}  // namespace engine

/*
 * Checks when a preference write counts as lasting in storage that answers later. The tests write
 * through Prefs, step the world to end a frame, and let Durability decide whether to start a sync.
 * The fake sync only counts calls, so each test plays the storage's answer itself with
 * Durability::finished. Durability and Prefs are reached through static calls and outlive a test,
 * so the fixture sets them up and puts them back around each one.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "platform/engine/Durability.h"
#include "platform/engine/EngineTestKit.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/SqliteStore.h"
#include "platform/engine/World.h"

namespace {

using engine::Durability;
using engine::Prefs;

// Stands for the browser's storage: a sync runs until the test ends it, as IndexedDB answers later.
struct FakeSync final : Durability::Sync {
  // Only counts, so the sync stays in flight until the test calls Durability::finished.
  void start() override { ++starts; }
  void released() override { ++releases; }
  int starts = 0;
  int releases = 0;
};

class DurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Prefs::open(m_dir.path()));
    // Counted from here: the open's own change is not what these tests are about.
    Durability::setSync(&m_sync);
  }
  void TearDown() override {
    Prefs::close();
    // Durability was handed a plain pointer to m_sync, which dies with the fixture after this.
    Durability::setSync(nullptr);
    // The first test turns this on for the whole process; left on, commit lines would upset later
    // tests that count log lines.
    engine::SqliteStore::setLogCommits(false);
  }

  testtmp::TempDir m_dir{"durability"};
  FakeSync m_sync;
  engine::World m_world{enginetest::fixtureSettings()};
};

TEST_F(DurabilityTest, TheFrameThatWroteStartsOneSyncAndTheWriteLastsWhenItEnds) {
  engine::SqliteStore::setLogCommits(true);
  engine::log::Capture cap;
  m_world.step(0.02f);
  EXPECT_EQ(m_sync.starts, 0) << "a frame that wrote nothing syncs nothing";

  Prefs::setInt("HighScore", 900);
  Prefs::setFloat("Volume", 0.5f);
  EXPECT_EQ(m_sync.starts, 0) << "no sync starts inside the frame";
  m_world.step(0.02f);
  ASSERT_EQ(m_sync.starts, 1);
  EXPECT_TRUE(Durability::syncing());
  // Both writes share one sync: writes() is 2 as soon as they are made, while persistedWrites()
  // stays 0 until the sync reports success.
  EXPECT_EQ(Durability::writes(), 2u);
  EXPECT_EQ(Durability::persistedWrites(), 0u) << "written, but not lasting before the sync ends";

  Durability::finished(true);
  EXPECT_FALSE(Durability::syncing());
  EXPECT_EQ(Durability::persistedWrites(), 2u);
  m_world.step(0.02f);
  EXPECT_EQ(m_sync.starts, 1);
  // The kill test's line, then the one a browser test waits for before it reloads.
  ASSERT_GE(cap.lines().size(), 3u);
  EXPECT_EQ(cap.lines()[1], "Prefs: committed \"Volume\" float 0.5");
  // rfind from position 0 matches only at the start of the line, which leaves the text after "in "
  // open.
  EXPECT_EQ(cap.lines()[2].rfind("saves: persisted 2 writes in ", 0), 0u) << cap.lines()[2];
}

TEST_F(DurabilityTest, OneSyncAtATimeAndAWriteDuringItStartsTheNextAsItEnds) {
  Prefs::setInt("CurrentLevel", 1);
  m_world.step(0.02f);
  ASSERT_EQ(m_sync.starts, 1);

  Prefs::setInt("CurrentLevel", 2);
  // Two frames end with the second write waiting, and neither may start a sync.
  m_world.step(0.02f);
  m_world.step(0.02f);
  EXPECT_EQ(m_sync.starts, 1) << "never two syncs in flight";

  // The next starts at once, with no frame to wait for (the page may be hidden, its frames stopped).
  Durability::finished(true);
  // Two writes exist by now, but the first sync began after one, so its success raises the count
  // to 1, not 2.
  EXPECT_EQ(Durability::persistedWrites(), 1u) << "the sync in flight carried only the write before it";
  EXPECT_EQ(m_sync.starts, 2);
  EXPECT_TRUE(Durability::syncing());
  Durability::finished(true);
  EXPECT_EQ(Durability::persistedWrites(), 2u);
  EXPECT_EQ(m_sync.starts, 2);

  // A report with nothing in flight changes nothing.
  Durability::finished(true);
  EXPECT_EQ(Durability::persistedWrites(), 2u);
}

TEST_F(DurabilityTest, AFailedSyncIsSaidOnceAndTheNextWriteTriesAgainWithEverythingSince) {
  engine::log::Capture cap;
  Prefs::setInt("LockLevels", 3);
  m_world.step(0.02f);
  Durability::finished(false, "QuotaExceededError");
  EXPECT_EQ(Durability::persistedWrites(), 0u);
  EXPECT_EQ(cap.count("QuotaExceededError"), 1u);
  m_world.step(0.02f);
  EXPECT_EQ(m_sync.starts, 1) << "no retry every frame; the next write brings one";

  Prefs::setInt("LockLevels", 4);
  m_world.step(0.02f);
  ASSERT_EQ(m_sync.starts, 2);
  Durability::finished(false, "QuotaExceededError");
  EXPECT_EQ(cap.count("could not be written"), 1u) << "said once, not at every failed sync";

  Prefs::setInt("LockLevels", 5);
  m_world.step(0.02f);
  Durability::finished(true);
  // The writes of 3, 4 and 5 were never synced, so one success takes the count from 0 to 3.
  EXPECT_EQ(Durability::persistedWrites(), 3u) << "a good sync carries the writes the failed ones did not";
  EXPECT_TRUE(cap.contains("saves: written to the browser's storage again"));
}

// A tab handing its saves to another: one last sync of what it holds, then nothing more.
TEST_F(DurabilityTest, ReleaseEndsWithALastSyncOfWhatChangedAndThenSyncsNoMore) {
  struct Case {
    const char* name;
    bool writtenBefore;  // a write not yet synced
    bool inFlight;       // a sync running when the release comes
    int lastSyncs;       // syncs started by the release
  };
  // Every mix of the two flags; lastSyncs is 1 exactly when a write is pending, whether or not a
  // sync is running.
  for (const Case& c : {Case{"nothing pending", false, false, 0}, Case{"a write pending", true, false, 1},
                        Case{"a sync in flight", false, true, 0},
                        Case{"a sync in flight and a write after it", true, true, 1}}) {
    SCOPED_TRACE(c.name);
    FakeSync sync;
    // The case before ended released, so each case needs a fresh registration to be able to sync
    // again.
    Durability::setSync(&sync);
    engine::log::Capture cap;
    if (c.inFlight) {
      Prefs::setInt("HighScore", 1);
      m_world.step(0.02f);
    }
    // No frame follows this write, so it is still waiting when the release comes.
    if (c.writtenBefore) Prefs::setInt("HighScore", 2);
    const int before = sync.starts;

    Durability::release();
    // With a sync in flight and a write after it, the first pass ends the old sync and the second
    // ends the last one. The bound of 3 keeps a sync that never ends from hanging the test.
    for (int i = 0; i < 3 && Durability::syncing(); ++i) {
      EXPECT_EQ(sync.releases, 0) << "released before its last sync ended";
      Durability::finished(true);
    }
    EXPECT_EQ(sync.starts - before, c.lastSyncs);
    EXPECT_EQ(sync.releases, 1);
    EXPECT_EQ(Durability::persistedWrites(), Durability::writes()) << "everything written lasted";

    // A new write, then a frame, a flush and a second release: each is a chance to sync, and none
    // may take it.
    Prefs::setInt("HighScore", 3);
    m_world.step(0.02f);
    Durability::flush();
    Durability::release();
    EXPECT_FALSE(Durability::syncing()) << "a released tab writes over the other's saves";
    EXPECT_EQ(sync.releases, 1);
    EXPECT_EQ(cap.count("opened in another tab"), 1u);
  }
}

TEST_F(DurabilityTest, NoStorageIsSaidOnceAndNothingIsSynced) {
  engine::log::Capture cap;
  Durability::unavailable("the browser's storage (IndexedDB) is not available");
  Durability::unavailable("the browser's storage (IndexedDB) is not available");
  Prefs::setInt("HighScore", 900);
  m_world.step(0.02f);
  EXPECT_EQ(m_sync.starts, 0);
  // Two reports of the same trouble, a write and a frame leave a single line.
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0],
            "error: saves: the browser's storage (IndexedDB) is not available; the game plays, and nothing "
            "will be saved");
  EXPECT_EQ(Prefs::getInt("HighScore"), 900) << "the game plays on from what it holds";
}

}  // namespace

// The level selection on its shipped scene: lock and next-unlock marks for
// stored progress, the rewards, the page arrows and dots, the choice of a
// level and layout, and the loading routine.

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

#include "ads/RewardVideo.h"
#include "menus/LevelPages.h"
#include "menus/LevelSelection.h"
#include "menus/MenuTestKit.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "state/Keys.h"
#include "state/LevelRecords.h"
#include "state/Ranges.h"

namespace menustest {

using engine::Prefs;

// Turns a zero-based level index into the scene path of its button, whose names count from one
// with two digits: index 0 gives Level01 and index 9 gives Level10. Stored progress and chosen
// levels use the zero-based index.
std::string levelPath(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "Canvas/LevelScroller/Content/Level%02d", i + 1);
  return name;
}

// The helpers look objects up by path at the moment of the call, so they read the scene loaded
// last. Seed the store first, then call load, then ask: the expectations rest on what the screen
// made of the store while it started.
class LevelSelectionTest : public MenuTest {
 protected:
  // Looked up anew on every call because load replaces the scene. A reference kept from before a
  // load would point into the old one.
  LevelSelection& screen() { return component<LevelSelection>("LevelSelection"); }
  // Levels whose lock mark is hidden, and the one showing the next-unlock mark (-1: none).
  int unlockedCount() {
    int n = 0;
    // A level counts as open when its lock is inactive, so this is a tally, not proof that the
    // open levels are the first ones.
    for (int i = 0; i < keys::kLevelCount; ++i) n += active(levelPath(i) + "/Lock") ? 0 : 1;
    return n;
  }
  int nextUnlockMark() {
    // Three outcomes: -1 for no mark, the level's index for one mark, and -2 as soon as a second
    // is found. Since -2 is never turned back into an index, a doubled mark cannot pass for a
    // valid one.
    int found = -1;
    for (int i = 0; i < keys::kLevelCount; ++i)
      if (active(levelPath(i) + "/NextUnlock")) found = found == -1 ? i : -2;
    return found;
  }
  void openPages() { screen().openPages(); }
  void loadingRoutine(int buildIndex) {
    // The routine runs on the screen object itself, so it advances with the frames the test steps
    // afterwards.
    screen().startRoutine(screen().LoadLevelWithRealProgressBar(buildIndex));
  }
};

namespace {

// One stored value with the screen it must produce. The mark and the offer are separate fields
// because they need not agree: a stored -3 shows no mark and still shows the offer.
struct RefreshCase {
  const char* name;
  int stored;  // "LockLevels"; -100 leaves it absent
  int unlocked;
  int nextMark;
  bool unlockOffer;  // "UNLOCK NEXT" shows
};

class LevelMarks : public LevelSelectionTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(LevelMarks, FollowTheStoredProgress) {
  const RefreshCase& c = GetParam();
  // The absent case relies on the fresh store every test starts with; writing 0 here instead would
  // no longer test a missing key.
  if (c.stored != -100) Prefs::setInt(keys::LockLevels, c.stored);
  load("LevelSelection");
  EXPECT_EQ(unlockedCount(), c.unlocked);
  EXPECT_EQ(nextUnlockMark(), c.nextMark);
  EXPECT_EQ(active("Canvas/UnlockNext"), c.unlockOffer);
}

// The stored value is the index of the highest open level, so the open count is one more: 5 opens
// levels 0 to 5, which is six, and the mark goes to index 6. At the last index nothing is left to
// unlock, so both the mark and the offer go.
INSTANTIATE_TEST_SUITE_P(
    Progress, LevelMarks,
    ::testing::Values(RefreshCase{"Absent", -100, 1, 1, true}, RefreshCase{"Five", 5, 6, 6, true},
                      RefreshCase{"OneBeforeTheLast", keys::kLastLevelIndex - 1, keys::kLevelCount - 1,
                                  keys::kLastLevelIndex, true},
                      RefreshCase{"TheLast", keys::kLastLevelIndex, keys::kLevelCount, -1, false},
                      RefreshCase{"BeyondTheLast", keys::kLevelCount + 10, keys::kLevelCount, -1, false},
                      // A damaged store never locks the first level.
                      RefreshCase{"Negative", -3, 1, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelectionTest, OpenLevelsShowTheirBestStarsAndLockedOnesNone) {
  // Opens levels 0 to 2. Level 3 is then locked with no stars stored, and level 5 is locked
  // although it has two.
  Prefs::setInt(keys::LockLevels, 2);
  Prefs::setInt(keys::levelStarsKey(0), 3);
  Prefs::setInt(keys::levelStarsKey(1), 1);
  Prefs::setInt(keys::levelStarsKey(5), 2);  // beyond the unlock: not shown
  Prefs::setInt(keys::levelStarsKey(2), 7);  // a damaged store shows no more than three
  load("LevelSelection");
  // Counts the stars by their exact colour, and reads them even when the row is inactive. Whether
  // the row can be seen is therefore checked separately below.
  auto earned = [&](int level) {
    int n = 0;
    for (int s = 0; s < 3; ++s)
      n += component<engine::Image>(levelPath(level) + "/Stars/Star" + std::to_string(s)).color() ==
                   records::kEarnedStar
               ? 1
               : 0;
    return n;
  };
  EXPECT_EQ(earned(0), 3);
  EXPECT_EQ(earned(1), 1);
  EXPECT_EQ(earned(2), 3);
  EXPECT_TRUE(active(levelPath(2) + "/Stars"));
  EXPECT_FALSE(active(levelPath(3) + "/Stars"));
  EXPECT_FALSE(active(levelPath(5) + "/Stars"));
}

TEST_F(LevelSelectionTest, FreshInstallShowsLevelZeroAsLastPlayedAndTheBalance) {
  Prefs::setInt(keys::HighScore, 350);
  load("LevelSelection");
  EXPECT_EQ(textOf("Canvas/LastPlayed"), "Your Last Played Level : 0");
  EXPECT_EQ(textOf("Canvas/TopBar/Cash/Amount"), "350");
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.f);
  // The static reference must point at the screen of the scene just loaded.
  EXPECT_EQ(LevelSelection::instane.get(), &screen());
}

TEST_F(LevelSelectionTest, TheUnlockRewardRaisesProgressUpToTheLastLevelOnly) {
  constexpr int kLast = keys::kLastLevelIndex;
  // The three steps are the first unlock, the one that reaches the last level, and one at the last
  // level, where the stored value must stay as it is.
  for (auto [before, after] : {std::pair{0, 1}, {kLast - 1, kLast}, {kLast, kLast}}) {
    Prefs::setInt(keys::LockLevels, before);
    load("LevelSelection");
    // Opened by hand so that the check at the end of the loop sees the reward close it; otherwise
    // it would pass on a panel that was never open.
    at("Canvas/VideoPanel").setActive(true);
    screen().RewardSettings();
    EXPECT_EQ(Prefs::getInt(keys::LockLevels), after) << before;
    // Read without another load, so the reward has to refresh the locks and marks itself. With 0
    // stored before, it leaves 1, two open levels and the mark on index 2.
    EXPECT_EQ(unlockedCount(), after + 1) << before;
    EXPECT_EQ(nextUnlockMark(), after < kLast ? after + 1 : -1) << before;
    EXPECT_FALSE(active("Canvas/VideoPanel"));
  }
}

TEST_F(LevelSelectionTest, TheCashRewardWaitsForSetHighScoreToShow) {
  Prefs::setInt(keys::HighScore, 100);
  load("LevelSelection");
  screen().RewardSettingsCash();
  // The reward adds 200 to the store at once, while the label keeps the old 100 until the cash
  // button is pressed. A caller that wants the new balance seen has to trigger that second step.
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 300);
  EXPECT_EQ(textOf("Canvas/TopBar/Cash/Amount"), "100");
  click("Canvas/TopBar/Cash");
  EXPECT_EQ(textOf("Canvas/TopBar/Cash/Amount"), "300");
  EXPECT_TRUE(component<engine::AudioSource>("CashSound").isPlaying());
}

// A damaged or edited store may hold anything: the screen shows values in range, and what it writes
// back stays in range (cash saturates, the unlock stays a level index).
TEST_F(LevelSelectionTest, StoredExtremesShowInRangeAndItsWritesStayInRange) {
  const std::string last = std::to_string(keys::kLevelCount);
  // The one stored number goes into the last level, the cash and the lock alike, and each of the
  // three is limited in its own way.
  struct Case {
    int stored;
    std::string lastPlayed;
    const char* cashShown;
    int cashAfterReward;
    int lockAfterReward;  // a lock already at the last level is left as it is
  };
  // Negative values count as 0, so the rewards lead to 200 cash and lock 1. A stored 99 shows the
  // level count as last played but keeps its 99 cash, which becomes 299. INT_MAX cash stays where
  // it is, as adding 200 would overflow.
  const Case cases[] = {{INT_MIN, "0", "0", 200, 1},
                        {-1, "0", "0", 200, 1},
                        {30, "30", "30", 230, 30},
                        {99, last, "99", 299, 99},
                        {INT_MAX, last, "2147483647", INT_MAX, INT_MAX}};
  for (const Case& c : cases) {
    Prefs::setInt(keys::LastLevel, c.stored);
    Prefs::setInt(keys::HighScore, c.stored);
    Prefs::setInt(keys::LockLevels, c.stored);
    load("LevelSelection");
    EXPECT_EQ(textOf("Canvas/LastPlayed"), std::string("Your Last Played Level : ") + c.lastPlayed);
    EXPECT_EQ(textOf("Canvas/TopBar/Cash/Amount"), c.cashShown) << c.stored;
    screen().RewardSettingsCash();
    EXPECT_EQ(Prefs::getInt(keys::HighScore), c.cashAfterReward) << c.stored;
    screen().RewardSettings();
    EXPECT_EQ(Prefs::getInt(keys::LockLevels), c.lockAfterReward) << c.stored;
  }
}

// The paging of any level count, on the shipped scene with its level list and
// dots swapped for as many as the case needs (only their number matters).
struct PagingCase {
  int levels;
  int pages;
  int chosen;  // "CurrentLevel"
  int opening;
};

TEST_F(LevelSelectionTest, ArrowsStepOnePageAndOneDotAPageIsLit) {
  // With 15 levels a page, 15 fit on one page and 16 need two. The opening page is the chosen
  // index divided by 15, rounded down: 14 opens page 0, 15 opens page 1 and 30 opens page 2.
  const PagingCase cases[] = {{15, 1, 0, 0}, {16, 2, 15, 1}, {30, 2, 14, 0}, {31, 3, 30, 2}, {45, 3, 20, 1}};
  for (const PagingCase& c : cases) {
    Prefs::setInt(keys::CurrentLevel, c.chosen);
    load("LevelSelection");
    LevelSelection& ls = screen();
    // A copy, because the screen's own list is emptied on the next line and refilled from this
    // one.
    const std::vector<LevelSelection::ObjectRef> shipped = ls.Buttons_Levels;
    ls.Buttons_Levels.clear();
    // The index wraps round, so a case may ask for more levels than the scene has; the same button
    // then stands in the list more than once.
    for (int i = 0; i < c.levels; ++i) ls.Buttons_Levels.push_back(shipped[std::size_t(i) % shipped.size()]);
    // Dots are added here but not taken away. A case with fewer pages than dots keeps the surplus,
    // and the screen has to hide it.
    engine::Object& dots = at("Canvas/Dots");
    while (static_cast<int>(dots.childCount()) < c.pages) world->instantiate(*dots.childPtr(0), &dots);
    ls.PageDots.clear();
    for (std::size_t d = 0; d < dots.childCount(); ++d)
      ls.PageDots.push_back(engine::Ref<engine::Image>(dots.childPtr(d)->getComponentPtr<engine::Image>()));
    // The load above has already set up the pages for the shipped lists, so they must be opened
    // again once both lists are swapped.
    openPages();

    auto& scroll = component<engine::ScrollView>("Canvas/LevelScroller");
    EXPECT_EQ(ls.pageCount(), c.pages) << c.levels;
    EXPECT_EQ(scroll.pageCount(), c.pages) << c.levels;
    auto expectPage = [&](int page, const std::string& when) {
      // Inside this lambda the name at is the message text and hides the fixture's lookup
      // function.
      const std::string at = std::to_string(c.levels) + " levels, " + when;
      EXPECT_EQ(ls.currentPage(), page) << at;
      EXPECT_EQ(scroll.currentPage(), page) << at;
      EXPECT_EQ(active("Canvas/LeftArrow"), page > 0) << at;
      EXPECT_EQ(active("Canvas/RightArrow"), page < c.pages - 1) << at;
      // Hidden dots are skipped, then the lit one is found as with the next-unlock mark: -1 for
      // none, -2 for more than one. Either value differs from any real page.
      int lit = -1, shown = 0;
      for (std::size_t d = 0; d < dots.childCount(); ++d) {
        if (!dots.childPtr(d)->activeInHierarchy()) continue;
        ++shown;
        if (dots.childPtr(d)->getComponentPtr<engine::Image>()->sprite()->name() == "dot_on")
          lit = lit == -1 ? int(d) : -2;
      }
      EXPECT_EQ(shown, c.pages) << at;
      EXPECT_EQ(lit, page) << at;
    };
    expectPage(c.opening, "on opening");
    // Left to the first page one press at a time, then right to the last and
    // one press beyond each end, which changes nothing.
    for (int p = c.opening - 1; p >= 0; --p) {
      ls.ScrollerGoLeft();
      expectPage(p, "left to " + std::to_string(p));
    }
    ls.ScrollerGoLeft();
    expectPage(0, "left at the first page");
    // Starts from page 0, where the presses above ended. With a single page neither loop runs, and
    // the presses beyond the ends are the whole test.
    for (int p = 1; p < c.pages; ++p) {
      ls.ScrollerGoRight();
      expectPage(p, "right to " + std::to_string(p));
    }
    ls.ScrollerGoRight();
    expectPage(c.pages - 1, "right at the last page");
  }
}

TEST_F(LevelSelectionTest, ArrowsAndDotsFollowThePageAndStayBetweenThem) {
  load("LevelSelection");
  // Written for two pages: one arrow shows at a time, and the dot names count from one while pages
  // count from zero.
  auto expectPage = [&](int page, const char* when) {
    EXPECT_EQ(active("Canvas/LeftArrow"), page == 1) << when;
    EXPECT_EQ(active("Canvas/RightArrow"), page == 0) << when;
    EXPECT_EQ(spriteOf("Canvas/Dots/Dot1"), page == 0 ? "dot_on" : "dot_off") << when;
    EXPECT_EQ(spriteOf("Canvas/Dots/Dot2"), page == 1 ? "dot_on" : "dot_off") << when;
  };
  expectPage(0, "at start");
  click("Canvas/RightArrow");
  expectPage(1, "after the right arrow");
  auto& scroll = component<engine::ScrollView>("Canvas/LevelScroller");
  // A position between the pages keeps the page it came from: 0.5 stays on the second and 0.4 on
  // the first. The page turns when the position arrives at 0 or 1, so arrows and dots do not
  // flicker during a drag.
  scroll.setHorizontalNormalizedPosition(0.5f);  // runs ValueChangeCheck through the scroll's event
  expectPage(1, "between the pages, coming from the second");
  scroll.setHorizontalNormalizedPosition(0.f);
  expectPage(0, "dragged back to 0");
  scroll.setHorizontalNormalizedPosition(0.4f);
  expectPage(0, "between the pages, coming from the first");
  scroll.setHorizontalNormalizedPosition(1.f);
  expectPage(1, "dragged to 1");
  click("Canvas/LeftArrow");
  expectPage(0, "after the left arrow");
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 0.f);
}

// The shipped scene has a dot a page and opens where the level last chosen is.
TEST_F(LevelSelectionTest, TheShippedSceneOpensOnThePageOfTheChosenLevel) {
  // Worked out from the constants and not read from the scene, so changing the level count without
  // adding or removing dots in the scene fails here.
  const int pages = levelpages::pageCount(keys::kLevelCount, shared::kLevelsPerPage);
  Prefs::setInt(keys::CurrentLevel, keys::kLastLevelIndex);
  load("LevelSelection");
  EXPECT_EQ(static_cast<int>(at("Canvas/Dots").childCount()), pages);
  EXPECT_EQ(screen().PageDots.size(), std::size_t(pages));
  EXPECT_EQ(screen().currentPage(), pages - 1);
  EXPECT_EQ(spriteOf("Canvas/Dots/Dot" + std::to_string(pages)), "dot_on");
  EXPECT_FALSE(active("Canvas/RightArrow"));
  EXPECT_FLOAT_EQ(component<engine::ScrollView>("Canvas/LevelScroller").horizontalNormalizedPosition(), 1.f);
}

TEST_F(LevelSelectionTest, ALevelAndALayoutLeadToThePaintShop) {
  Prefs::setInt(keys::LockLevels, 4);
  load("LevelSelection");
  click(levelPath(3));
  // The level is stored by the tap itself, before a layout is chosen.
  EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 3);
  EXPECT_TRUE(active("Canvas/LayoutPanel"));
  click("Canvas/LayoutPanel/Card/Layout1");
  // The scene change takes effect in a frame, not inside the click.
  frames(1);
  EXPECT_EQ(Prefs::getInt(keys::UIPattern), 0);
  EXPECT_EQ(world->sceneName(), "BodyShop");
}

TEST_F(LevelSelectionTest, ALockedLevelIsNotChosenAndTheNextOneOffersTheVideo) {
  Prefs::setInt(keys::LockLevels, 4);
  // A value other than the tapped levels, so that a wrongly accepted tap would show as a change.
  Prefs::setInt(keys::CurrentLevel, 2);
  load("LevelSelection");
  click(levelPath(9));
  EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 2);
  EXPECT_FALSE(active("Canvas/LayoutPanel"));
  EXPECT_FALSE(active("Canvas/VideoPanel"));
  // The tap is answered: the lock sound and a line, gone a few seconds later.
  EXPECT_TRUE(component<engine::AudioSource>("LockSound").isPlaying());
  EXPECT_EQ(textOf("Canvas/LockedNotice"), "Level 10 is locked: finish the levels before it first.");
  EXPECT_TRUE(active("Canvas/LockedNotice"));
  // And its button shakes a moment, then stands where it stood.
  auto* rt = at(levelPath(9)).getComponentPtr<engine::RectTransform>();
  // Taken before any frame has run, so it is the resting place the button must return to.
  const glm::vec2 home = rt->anchoredPosition();
  float widest = 0.f;
  for (int i = 0; i < 10; ++i) {
    frames(1);
    widest = std::max(widest, std::abs(rt->anchoredPosition().x - home.x));
    EXPECT_EQ(rt->anchoredPosition().y, home.y);
  }
  // The lower bound shows that the button visibly moved within the ten frames; the upper one holds
  // it to the declared amplitude.
  EXPECT_GT(widest, 3.f);
  EXPECT_LE(widest, LevelSelection::kShakeAmplitude);
  seconds(LevelSelection::kShakeSeconds);
  // Compared exactly: the shake must put the old position back, not merely end near it.
  EXPECT_EQ(rt->anchoredPosition(), home);
  // Together with the ten frames this makes about 1.67 seconds since the first tap. The line is
  // still up 1.5 seconds after the second tap, about 3.2 after the first, and gone 3 seconds after
  // the second.
  seconds(1.5f - LevelSelection::kShakeSeconds);
  click(levelPath(8));  // a second tap keeps the line up past the first one's time
  seconds(1.5f);
  EXPECT_TRUE(active("Canvas/LockedNotice"));
  EXPECT_EQ(textOf("Canvas/LockedNotice"), "Level 9 is locked: finish the levels before it first.");
  seconds(1.5f);
  EXPECT_FALSE(active("Canvas/LockedNotice"));
  // Index 5 is the one right after the unlocked 4, so the tap offers the video; the level is still
  // not chosen.
  click(levelPath(5));
  EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 2);
  EXPECT_TRUE(active("Canvas/VideoPanel"));
}

TEST_F(LevelSelectionTest, AVideoPayoutReachesTheLiveScreenOnly) {
  load("LevelSelection");
  RewardReceiver* live = RewardReceiver::live(*world);
  ASSERT_EQ(live, static_cast<RewardReceiver*>(&screen()));
  live->receiveReward();
  EXPECT_EQ(Prefs::getInt(keys::LockLevels), 1);
  EXPECT_FALSE(active(levelPath(1) + "/Lock"));
  // The payout goes to whichever screen is live when it arrives. The receiver is asked for again
  // after this load because the earlier pointer belonged to the old scene.
  load("BodyShop");
  ASSERT_NE(RewardReceiver::live(*world), nullptr);
  RewardReceiver::live(*world)->receiveReward();
  EXPECT_EQ(Prefs::getInt(keys::LockLevels), 1);
  // This is the sum after both payouts: the first raised the unlock, the second paid cash and left
  // the unlock at 1.
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 200);
}

TEST_F(LevelSelectionTest, AVideoThatIsNotThereSwapsTheOfferForTheNoVideoPanel) {
  load("LevelSelection");
  click("Canvas/UnlockNext");
  EXPECT_TRUE(active("Canvas/VideoPanel"));
  click("Canvas/VideoPanel/Card/Watch");
  EXPECT_FALSE(active("Canvas/VideoPanel"));
  EXPECT_TRUE(active("Canvas/VideoNotPanel"));
  // A video that could not be shown must not pay out.
  EXPECT_EQ(Prefs::getInt(keys::LockLevels), 0);
}

TEST_F(LevelSelectionTest, BackLeadsToTheMainMenuWithoutAnAdsManager) {
  load("LevelSelection");
  click("Canvas/TopBar/Back");
  frames(1);
  EXPECT_EQ(world->sceneName(), "MainMenu");
}

TEST_F(LevelSelectionTest, TheLoadingRoutineFillsItsBarAndOpensTheScene) {
  load("LevelSelection");
  // Build index 3 is the scene expected at the end; reordering the build list breaks this test.
  loadingRoutine(3);
  EXPECT_TRUE(active("Canvas/LoadingScreen"));
  auto& fill = component<engine::Image>("Canvas/LoadingScreen/Bar/Fill");
  // The scene is read on a worker: frames that cost next to nothing must
  // leave it time, or they run out before it is done.
  for (int i = 0; i < 5000 && world->sceneName() == "LevelSelection"; ++i) {
    float before = fill.fillAmount();
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The fill image belongs to the old scene, so it may be read again only while that scene is
    // still loaded.
    if (world->sceneName() == "LevelSelection") {
      EXPECT_GE(fill.fillAmount(), before);
    }
  }
  EXPECT_EQ(world->sceneName(), "BodyShop");
}

}  // namespace
}  // namespace menustest

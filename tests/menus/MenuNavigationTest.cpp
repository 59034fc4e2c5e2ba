// Keyboard and controller use of the menus: the arrows move the focus to the
// widget that way, Tab and the arrows stay inside an open panel, Escape and
// the pad's B press the open panel's back button before the screen's, and
// the main menu asks before quitting.

#include "menus/MenuNavigation.h"
#include "menus/MenuTestKit.h"
#include "platform/ui/UiSystem.h"
#include "state/Keys.h"

namespace menustest {
namespace {

class MenuNavigationTest : public MenuTest {
 protected:
  std::string focused() {
    engine::Object* f = world->system<engine::UiSystem>()->focused().get();
    return f ? f->path() : std::string();
  }
};

TEST_F(MenuNavigationTest, ArrowsWalkTheLevelGridAndReturnChoosesTheLevel) {
  engine::Prefs::setInt(keys::LockLevels, 29);
  load("LevelSelection");
  key("right");  // nothing focused yet: the first level takes the focus
  EXPECT_EQ(focused(), "Canvas/LevelScroller/Content/Level01");
  key("right");
  EXPECT_EQ(focused(), "Canvas/LevelScroller/Content/Level02");
  key("pad dpdown");
  EXPECT_EQ(focused(), "Canvas/LevelScroller/Content/Level07");
  key("return");
  EXPECT_EQ(engine::Prefs::getInt(keys::CurrentLevel), 6);
  EXPECT_TRUE(active("Canvas/LayoutPanel"));
  // The panel covers the grid: the focus cannot leave it.
  for (const char* k : {"tab", "down", "tab", "left", "tab"}) {
    key(k);
    EXPECT_EQ(focused().rfind("Canvas/LayoutPanel/", 0), 0u)
        << k << " left the focus on '" << focused() << "'";
  }
}

TEST_F(MenuNavigationTest, EscapeClosesTheOpenPanelFirstThenGoesBack) {
  load("LevelSelection");
  click("Canvas/UnlockNext");
  key("escape");
  EXPECT_FALSE(active("Canvas/VideoPanel"));
  EXPECT_EQ(world->sceneName(), "LevelSelection");
  key("pad b");
  EXPECT_EQ(world->sceneName(), "MainMenu");
}

TEST_F(MenuNavigationTest, OnTheMainMenuBackClosesTheOpenPanelThenAsksBeforeQuitting) {
  load("MainMenu");
  key("escape");  // the consent panel's Later
  EXPECT_FALSE(active("Canvas/PolicyPanel"));
  EXPECT_FALSE(active("Canvas/QuitPanel"));
  click("Canvas/Side/Settings");
  key("escape");
  EXPECT_FALSE(active("Canvas/SettingsPanel"));
  EXPECT_FALSE(active("Canvas/QuitPanel"));

  key("escape");  // nothing open: ask
  EXPECT_TRUE(active("Canvas/QuitPanel"));
  key("pad b");  // asked again while asking: stay
  EXPECT_FALSE(active("Canvas/QuitPanel"));
  EXPECT_FALSE(world->quitRequested());

  key("escape");
  // Tab and the arrows stay on the question; Return answers it.
  key("tab");
  key("tab");
  EXPECT_EQ(focused().rfind("Canvas/QuitPanel/", 0), 0u) << focused();
  world->system<engine::UiSystem>()->setFocus(&at("Canvas/QuitPanel/Card/Quit"));
  key("return");
  EXPECT_TRUE(world->quitRequested());
}

TEST_F(MenuNavigationTest, LeftAndRightMoveAFocusedSlider) {
  load("MainMenu");
  click("Canvas/PolicyPanel/Card/Accept");
  click("Canvas/Side/Settings");
  auto* ui = world->system<engine::UiSystem>();
  ASSERT_TRUE(ui->setFocus(&at("Canvas/SettingsPanel/Card/AudioSlider")));
  key("left");
  EXPECT_NEAR(engine::Prefs::getFloat(keys::AudioListenerValue), 0.9f, 1e-4);
  key("pad dpright");
  EXPECT_NEAR(engine::Prefs::getFloat(keys::AudioListenerValue), 1.f, 1e-4);
}

}  // namespace
}  // namespace menustest

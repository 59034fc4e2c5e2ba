// The splash, the main menu's first-run defaults and buttons, the consent
// panel across restarts, the persistent audio object and the outbound links.

#include <filesystem>

#include "TempDir.h"
#include "menus/MainMenu.h"
#include "menus/MenuTestKit.h"
#include "menus/OutboundLinks.h"
#include "menus/PrivacyPolicy.h"
#include "platform/audio/AudioListener.h"
#include "platform/engine/Application.h"
#include "platform/engine/Settings.h"
#include "state/Keys.h"

namespace menustest {
namespace {

using engine::Prefs;

// The two waits bracket the splash time: still there after 2.9 seconds, gone after 3.1.
TEST_F(MenuTest, SplashOpensTheMainMenuAfterItsTimeAndKeepsTheAudioObject) {
  load("Splash");
  seconds(2.9f);
  EXPECT_EQ(world->sceneName(), "Splash");
  seconds(0.2f);
  EXPECT_EQ(world->sceneName(), "MainMenu");
  // The object is held by address across one more scene change. A scene that brought its own copy
  // in place of the kept one would fail the comparison, even under the same name.
  engine::Object& kept = at("SoundManager");
  EXPECT_TRUE(kept.activeInHierarchy());
  world->loadSceneNow("LevelSelection");
  EXPECT_EQ(&at("SoundManager"), &kept);
}

TEST_F(MenuTest, FirstLaunchWritesFullVolumeAndASecondLeavesTheStoreAlone) {
  load("MainMenu");
  EXPECT_FLOAT_EQ(Prefs::getFloat(keys::AudioListenerValue), 1.f);
  EXPECT_EQ(Prefs::getInt(keys::GameStart), 1);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.f);
  // The settings screen of a fresh install: wheel, shadows on, both written.
  EXPECT_EQ(Prefs::getInt(keys::MyControls), 0);
  EXPECT_EQ(Prefs::getInt(keys::shadow), 0);
  // The green sprite marks the chosen option, which ties the stored zeros to what the player sees:
  // 0 is the wheel for the controls and on for the shadows.
  EXPECT_EQ(spriteOf("Canvas/SettingsPanel/Card/SteeringButton"), "button_green");
  EXPECT_EQ(spriteOf("Canvas/SettingsPanel/Card/ShadowON"), "button_green");

  // A value unlike the default, so that a second start writing its defaults again would be caught
  // turning 0.3 back into 1.
  Prefs::setFloat(keys::AudioListenerValue, 0.3f);
  load("MainMenu");
  EXPECT_FLOAT_EQ(Prefs::getFloat(keys::AudioListenerValue), 0.3f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.3f);
}

TEST_F(MenuTest, PlayReachesTheLevelSelectionAfterOneSecondAndTheLayoutChoiceAtOnce) {
  load("MainMenu");
  click("Canvas/Side/Play");
  // Play is delayed: 0.9 seconds is too early and 1.1 is enough. The layout choice further down
  // needs a single frame.
  seconds(0.9f);
  EXPECT_EQ(world->sceneName(), "MainMenu");
  seconds(0.2f);
  EXPECT_EQ(world->sceneName(), "LevelSelection");

  // Back to the main menu, since Play has left it. The second layout is stored as 1, as layouts
  // count from zero.
  load("MainMenu");
  click("Canvas/Side/Controls");
  click("Canvas/LayoutPanel/Card/Layout2");
  frames(1);
  EXPECT_EQ(Prefs::getInt(keys::UIPattern), 1);
  EXPECT_EQ(world->sceneName(), "LevelSelection");
}

// The consent panel across a restart of the app: the store is closed and
// opened again from its file, and the scene starts anew.
TEST_F(MenuTest, ConsentLaterAsksAgainAfterARestartAcceptDoesNot) {
  testtmp::TempDir tmp("consent");
  auto dir = tmp.path();
  for (const char* answer : {"Later", "Accept"}) {
    // Each answer starts from an empty directory; otherwise the answer of the round before could
    // decide whether the panel opens.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(Prefs::open(dir));
    load("MainMenu");
    EXPECT_TRUE(active("Canvas/PolicyPanel"));
    click(std::string("Canvas/PolicyPanel/Card/") + answer);
    EXPECT_FALSE(active("Canvas/PolicyPanel"));
    // Closing before opening makes the next load read the answer from the file and not from
    // memory.
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir));
    load("MainMenu");
    const bool accepted = std::string(answer) == "Accept";
    EXPECT_EQ(active("Canvas/PolicyPanel"), !accepted) << answer;
    EXPECT_EQ(PrivacyPolicy::GetPolicyValue(), accepted ? 1 : 0) << answer;
    Prefs::close();
  }
  std::filesystem::remove_all(dir);
  // The loop leaves the store closed, so the in-memory one is put back in place of the one SetUp
  // provided.
  Prefs::openInMemory();
}

TEST_F(MenuTest, EachMenuLinkOpensItsOwnSettingAndTheStorePageCarriesTheEncodedIdentifier) {
  load("MainMenu");
  click("Canvas/PolicyPanel/Card/Accept");
  // The blank and the ampersand are there to be encoded, as %20 and %26. Left as it is, the
  // ampersand would end the id and begin another query key.
  engine::Application::setIdentifier("com.maker.bus parking&x");
  struct Case {
    const char* button;
    std::string address;
  };
  for (const Case& c :
       {Case{"Canvas/Links/RateUs", "https://store.test/apps/details?id=com.maker.bus%20parking%26x"},
        Case{"Canvas/Links/MoreGames", "https://store.test/developer?id=maker"},
        Case{"Canvas/Links/Social", "https://social.test/maker"},
        Case{"Canvas/Links/Privacy", "https://maker.test/privacy.html"}}) {
    // Cleared for every button, so that the log line found below comes from this click and not
    // from an earlier one.
    log.clear();
    click(c.button);
    // Stops the test when nothing was opened, because taking the last element of an empty list is
    // undefined.
    ASSERT_FALSE(engine::Application::openedUrls().empty());
    EXPECT_EQ(engine::Application::openedUrls().back(), c.address) << c.button;
    EXPECT_TRUE(log.contains("opening " + c.address)) << c.button;
  }
  EXPECT_EQ(Prefs::getInt(keys::RateUS), 1);
  // A page that already has a query takes the identifier as one more key.
  engine::Settings::instance().setString("links.storePage", "https://store.test/details?hl=en");
  EXPECT_EQ(OutboundLinks::storeDetailsAddress(),
            "https://store.test/details?hl=en&id=com.maker.bus%20parking%26x");
}

TEST_F(MenuTest, OnlyHttpsAddressesOpenAndTheRateFlagStaysWrittenWhenTheyDoNot) {
  load("MainMenu");
  for (const char* bad : {"http://store.test/apps/details", "file:///etc/passwd", "javascript:alert(1)",
                          "https://", "https://store.test/a b", "intent://x", ""}) {
    engine::Settings::instance().setString("links.storePage", bad);
    // The list of opened addresses is not emptied between rounds, so a refusal is shown by its
    // length staying the same.
    std::size_t before = engine::Application::openedUrls().size();
    log.clear();
    // Set back every round, so the 1 read afterwards was written by this call. The flag records
    // the press, whether or not an address opened.
    Prefs::setInt(keys::RateUS, 0);
    world->findPath(std::string("MenuController"))->getComponentPtr<MainMenu>()->RateUS();
    EXPECT_EQ(engine::Application::openedUrls().size(), before) << bad;
    EXPECT_EQ(Prefs::getInt(keys::RateUS), 1) << bad;
    EXPECT_FALSE(log.contains("opening ")) << bad;
    // Either message will do, but one of them must appear: a refused address is not dropped
    // silently.
    EXPECT_TRUE(log.contains("refusing") || log.contains("no address")) << bad;
  }
}

}  // namespace
}  // namespace menustest

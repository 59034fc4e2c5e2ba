// The paint shop on its shipped scene: the six schemes on the two shared
// materials, buying at the price and one below, the price tag, colour 0,
// indices outside the table, the loading screen's hint and the video cash.

#include <climits>

#include "menus/MenuTestKit.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Material.h"
#include "platform/ui/Button.h"
#include "shop/BodyShop.h"
#include "shop/buycolor.h"
#include "state/Keys.h"

namespace menustest {
namespace {

using engine::Prefs;

// Loads the real shop scene, acts on it by clicking its buttons or calling the shop directly, and
// reads the outcome from the stored values, the two bus materials and the active state of objects.
// A test first stores the colours it needs bought or locked, then calls open, because the scene
// takes its starting state from the store. Clicks show what a player can reach; direct calls on
// shop() cover presses and indices the buttons do not offer at that moment. The small readers look
// their object up afresh on each call, so they stay valid when a test opens the shop twice.
class BodyShopTest : public MenuTest {
 protected:
  void open(int cash) {
    // The balance must be stored before the load, or the scene would start from the old one.
    Prefs::setInt(keys::HighScore, cash);
    load("BodyShop");
  }
  BodyShop& shop() { return component<BodyShop>("ShopController"); }
  buycolor& swatch(int i) { return component<buycolor>("MainCanvas/ColorPanel/Color" + std::to_string(i)); }
  // Returned by value, so a colour kept by a test does not change when the shop paints again.
  glm::vec4 body() { return engine::Material::findByName("bus_yellow")->color(); }
  glm::vec4 wheels() { return engine::Material::findByName("bus_wheels")->getColor("_EmissionColor"); }
  // Needs both signs of an open Play button, the flag and the green sprite. A false result
  // therefore does not tell which of the two is off.
  bool playAllowed() {
    return component<engine::Button>("MainCanvas/Play").interactable() &&
           spriteOf("MainCanvas/Play") == "button_green";
  }
};

TEST_F(BodyShopTest, EachSchemePaintsBodyAndWheelsAsTheTableGivesThem) {
  open(0);
  const glm::vec4 green(0, 1, 0, 1), yellow(1.f, 235 / 255.f, 4 / 255.f, 1.f);
  EXPECT_EQ(body(), green);
  EXPECT_EQ(wheels(), yellow);
  struct Case {
    glm::vec4 body, wheels;
  };
  // Indexed by colour number. The comparisons are exact, alpha included: it is 1 for green and
  // yellow here and 0 in the other entries.
  const Case expected[] = {
      {green, yellow},
      {glm::vec4(14, 14, 14, 0) / 255.f, glm::vec4(0, 255, 198, 0) / 255.f},
      {glm::vec4(255, 198, 0, 0) / 255.f, glm::vec4(0, 1, 0, 0)},
      {glm::vec4(245, 0, 0, 0) / 255.f, glm::vec4(255, 86, 4, 0) / 255.f},
      {glm::vec4(1, 0, 1, 0), glm::vec4(0, 255, 198, 0) / 255.f},
      {glm::vec4(0, 0, 245, 0) / 255.f, yellow},
  };
  // Runs downward so that scheme 0 is painted last, over scheme 1. Going upward, its check could
  // pass on the paint left from the load.
  for (int i = 5; i >= 0; --i) {
    shop().Change_CarColor(i);
    EXPECT_EQ(body(), expected[i].body) << i;
    EXPECT_EQ(wheels(), expected[i].wheels) << i;
  }
}

TEST_F(BodyShopTest, ABalanceEqualToThePriceBuysAndOneBelowOnlyShowsThePanel) {
  for (auto [cash, buys] : {std::pair{500, true}, {499, false}}) {
    // The first pass buys colour 3, so it has to be locked again before the second pass loads the
    // scene.
    Prefs::setInt(keys::unlockColorKey(3), 0);
    open(cash);
    click("MainCanvas/ColorPanel/Color3");
    // Even with enough cash, picking a locked colour blocks Play until it is bought.
    EXPECT_FALSE(playAllowed());
    EXPECT_TRUE(active("MainCanvas/Buy"));
    click("MainCanvas/Buy");
    // With 500 the purchase leaves 0 and unlocks the colour; with 499 the balance and the lock
    // stay as they were.
    EXPECT_EQ(Prefs::getInt(keys::HighScore), buys ? 0 : cash) << cash;
    EXPECT_EQ(Prefs::getInt(keys::unlockColorKey(3)), buys ? 1 : 0) << cash;
    EXPECT_EQ(active("MainCanvas/NotEnoughCash"), !buys) << cash;
    EXPECT_EQ(playAllowed(), buys) << cash;
    EXPECT_EQ(active("MainCanvas/ColorPanel/Color3/Lock"), !buys) << cash;
    EXPECT_EQ(textOf("MainCanvas/TopBar/Cash/Amount"), std::to_string(buys ? 0 : cash)) << cash;
  }
}

TEST_F(BodyShopTest, ABuyPressBeforeAnyLockedColourChargesNothing) {
  open(2000);
  // Called directly, since no locked colour has been picked yet.
  shop().buyColorLogic();
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 2000);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(Prefs::getInt(keys::unlockColorKey(i)), 0) << i;
  // Nor is a bought colour sold twice.
  click("MainCanvas/ColorPanel/Color2");
  click("MainCanvas/Buy");
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 1500);
  // Colour 2 took the balance from 2000 to 1500; a second press must not take it to 1000.
  shop().buyColorLogic();
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 1500);
}

TEST_F(BodyShopTest, ThePriceTagReads500WhateverTheSwatchCosts) {
  open(1000);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(swatch(i).price, 500) << i;
  // Sets the cost apart from the tag's text: the tag still reads 500, but the purchase takes 300,
  // leaving 700 of 1000.
  swatch(4).price = 300;
  click("MainCanvas/ColorPanel/Color4");
  EXPECT_TRUE(active("MainCanvas/PriceTag"));
  EXPECT_EQ(textOf("MainCanvas/PriceTag/Price"), "500");
  click("MainCanvas/Buy");
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 700);
}

TEST_F(BodyShopTest, ColourZeroNeverShowsTheBuyButton) {
  open(0);
  // Picks a locked colour first, so that colour 0 has a Buy button and a price tag to take away.
  click("MainCanvas/ColorPanel/Color5");
  EXPECT_EQ(shop().selectedLockedColor(), 5);
  click("MainCanvas/ColorPanel/Color0");
  EXPECT_FALSE(active("MainCanvas/Buy"));
  EXPECT_FALSE(active("MainCanvas/PriceTag"));
  EXPECT_TRUE(playAllowed());
}

TEST_F(BodyShopTest, ABoughtColourComesBackAsColourZeroAndPlaysWithoutATag) {
  Prefs::setInt(keys::unlockColorKey(3), 1);
  open(0);
  EXPECT_FALSE(swatch(3).Locked);
  EXPECT_FALSE(active("MainCanvas/ColorPanel/Color3/Lock"));
  // Owning colour 3 does not make it the starting paint: the scene opens with scheme 0.
  EXPECT_EQ(body(), glm::vec4(0, 1, 0, 1));
  click("MainCanvas/ColorPanel/Color3");
  EXPECT_FALSE(active("MainCanvas/PriceTag"));
  EXPECT_FALSE(active("MainCanvas/Buy"));
  EXPECT_TRUE(playAllowed());
}

TEST_F(BodyShopTest, AnIndexOutsideTheTableOnlyPlaysTheEffectAndTheSound) {
  open(0);
  click("MainCanvas/ColorPanel/Color2");
  // Lets the effect of the click above run out, so the one seen below can only come from index 6.
  seconds(1.1f);
  const glm::vec4 before = body();
  // The table ends at 5, so 6 is the first index past it.
  shop().Change_CarColor(6);
  EXPECT_TRUE(active("CAR/ColorEffect"));
  EXPECT_TRUE(component<engine::AudioSource>("ColorChange").isPlaying());
  EXPECT_EQ(body(), before);
  // Colour 2 is still the one on offer, as the bad index does not touch the selection.
  EXPECT_TRUE(active("MainCanvas/Buy"));
  seconds(1.1f);
  EXPECT_FALSE(active("CAR/ColorEffect"));
}

TEST_F(BodyShopTest, PlayShowsTheHintDrawnOnceAndLoadsPlayAfterFiveSeconds) {
  open(0);
  // Read before Play is pressed and again afterwards, which shows that the press does not draw a
  // new hint.
  const int hint = shop().hintNumber();
  ASSERT_GE(hint, 0);
  ASSERT_LT(hint, 7);
  click("MainCanvas/Play");
  EXPECT_FALSE(active("MainCanvas"));
  EXPECT_TRUE(active("LoadingCanvas"));
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(active("LoadingCanvas/Hints/Hint" + std::to_string(i)), i == hint) << i;
  EXPECT_EQ(shop().hintNumber(), hint);
  // The two waits, 4.9 and then 5.1 seconds in total, lie on either side of the five-second mark.
  seconds(4.9f);
  EXPECT_EQ(world->sceneName(), "BodyShop");
  seconds(0.2f);
  EXPECT_EQ(world->sceneName(), "GamePlay");
}

TEST_F(BodyShopTest, TheVideoCashRewardAdds200AndClosesBothPanels) {
  open(50);
  // Both panels are opened by hand; otherwise the checks that they close would prove nothing.
  at("MainCanvas/NotEnoughCash").setActive(true);
  at("MainCanvas/VideoPanel").setActive(true);
  shop().RewardeResult();
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 250);
  EXPECT_EQ(textOf("MainCanvas/TopBar/Cash/Amount"), "250");
  EXPECT_FALSE(active("MainCanvas/NotEnoughCash"));
  EXPECT_FALSE(active("MainCanvas/VideoPanel"));
  EXPECT_EQ(Prefs::getInt(keys::STARTGAME), 1);
}

TEST_F(BodyShopTest, TheVideoCashRewardSaturatesAndANegativeBalanceShowsAsZero) {
  // Adding 200 would pass INT_MAX by 50, so the balance has to stop at the limit instead of
  // overflowing.
  open(INT_MAX - 150);
  shop().RewardeResult();
  EXPECT_EQ(Prefs::getInt(keys::HighScore), INT_MAX);
  EXPECT_EQ(textOf("MainCanvas/TopBar/Cash/Amount"), "2147483647");
  open(INT_MIN);
  EXPECT_EQ(textOf("MainCanvas/TopBar/Cash/Amount"), "0");
  // The negative balance counts as 0 before the reward is added, which gives 200 and not INT_MIN +
  // 200.
  shop().RewardeResult();
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 200);
}

TEST_F(BodyShopTest, AVideoThatIsNotThereShowsTheNoVideoPanel) {
  open(0);
  // Neither network has a video: the offer is the no-video panel at once.
  click("MainCanvas/TopBar/Cash/Plus");
  EXPECT_TRUE(active("MainCanvas/VideoNotPanel"));
  EXPECT_FALSE(active("MainCanvas/VideoPanel"));
  click("MainCanvas/VideoNotPanel/Card/Ok");
  shop().ShowRewardedVideo();  // what the first offer's WATCH runs
  EXPECT_TRUE(active("MainCanvas/VideoNotPanel"));
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 0);
}

}  // namespace
}  // namespace menustest

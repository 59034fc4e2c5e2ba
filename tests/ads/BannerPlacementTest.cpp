// The banner strip on the shipped gameplay scene: whatever layout the player
// chose, it covers no driving control (pedals, arrows, steering wheel, gear
// buttons) and nothing of the HUD (hearts, parking gauge, guide arrow, speedometer), on a
// wide screen and a narrow one.

#include <gtest/gtest.h>

#include "app/Config.h"
#include "gameplay/GamePlay.h"
#include "platform/ads/AdPanel.h"
#include "platform/ads/AdsSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: with a at x 0,
// width 10 and b at x 10, the test 10 < 10 fails.
bool overlap(const engine::UiRect& a, const engine::UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(BannerPlacementTest, TheBannerCoversNoDrivingControl) {
  engine::log::Capture log{true};
  engine::Prefs::openInMemory();
  // Settings is one shared instance, filled before the world is built and cleared as the last step
  // so that the values do not carry over into other tests.
  engine::Settings::instance().load(app::Config().toJson());
  engine::World::Settings s;
  s.assetRoot = std::string(BUSGAME_SOURCE_DIR) + "/assets";
  engine::World world(s);
  world.setBuildList(engine::BuildList::load(s.assetRoot / "build_list.json"));
  world.addSystem(std::make_unique<engine::PhysicsSystem>());
  auto& ui = world.addSystem(std::make_unique<engine::UiSystem>());
  auto& ads = world.addSystem(std::make_unique<ads::AdsSystem>(world, ads::LocalAdSettings{}));
  world.loadSceneNow("GamePlay");
  world.step(1.f / 60);
  ads.panel().showBanner(1, "banner", true);
  GamePlay& gp = *GamePlay::GP;
  const std::vector<std::pair<const char*, engine::Ref<engine::Object>>> controls{
      {"race", gp.race},         {"brake", gp.brake},         {"left", gp.left},     {"right", gp.right},
      {"steering", gp.steering}, {"race1", gp.race1},         {"brake1", gp.brake1}, {"left1", gp.left1},
      {"right1", gp.right1},     {"steering1", gp.steering1}, {"D", gp.D},           {"R", gp.R},
      {"buttonD", gp.buttonD}};
  // The ratios of width to height run from about 1.33 (1024x768) to 2.33 (1680x720).
  for (glm::ivec2 size :
       {glm::ivec2(1280, 720), glm::ivec2(2400, 1080), glm::ivec2(1024, 768), glm::ivec2(1680, 720)}) {
    ui.setScreenSize(size.x, size.y);
    // Read again for each size, since the rectangle found at one screen size says nothing about
    // the next; id 1 is the banner shown above.
    engine::UiRect banner = ads.panel().bannerObject(1)->getComponentPtr<engine::RectTransform>()->rect();
    int checked = 0;
    for (const auto& [name, control] : controls) {
      // A control the scene leaves unset is skipped; the count below limits how many may be.
      if (!control) continue;
      ++checked;
      auto* rt = control->getComponentPtr<engine::RectTransform>();
      ASSERT_NE(rt, nullptr) << name;
      EXPECT_FALSE(overlap(banner, rt->rect())) << name << " under the banner at " << size.x << "x" << size.y;
    }
    // Thirteen controls are listed, so at most one may be unset. Without this floor a scene with
    // none assigned would pass with nothing compared.
    EXPECT_GE(checked, 12) << "the scene's driving controls";
    // Nor what the HUD tells the player.
    for (const char* path :
         {"Canvas/TopBar/Pause", "Canvas/TopBar/Camera", "Canvas/TopBar/Lifes", "Canvas/ParkingGauge",
          "Canvas/ParkingGauge/D", "Canvas/ParkingGauge/R", "Canvas/RouteStatus", "Canvas/Guide/Pointer",
          "Canvas/Speedometer", "Canvas/rateuspanel"}) {
      // Unlike the controls, each of these must exist: a missing path ends the test here.
      engine::Ref<engine::Object> o = world.findPath(path);
      ASSERT_TRUE(o) << path;
      EXPECT_FALSE(overlap(banner, o->getComponentPtr<engine::RectTransform>()->rect()))
          << path << " under the banner at " << size.x << "x" << size.y;
    }
  }
  engine::Settings::instance().clear();
}

}  // namespace

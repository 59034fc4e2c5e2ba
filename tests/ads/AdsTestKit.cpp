/*
 * Builds small scenes as JSON text, loads them into the given world and returns the fixture screen
 * found there, which relies on the component type in the text matching the string registered
 * below.
 */
#include "AdsTestKit.h"

#include "TestComponents.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"

TEST_COMPONENT(adstest::FixtureScreen, "TestRewardScreen", nullptr)

namespace adstest {

FixtureScreen* loadScreenScene(engine::World& world, const std::string& name, bool withScreen) {
  std::string objects =
      withScreen ? R"([{"name": "Screen", "components": [{"type": "TestRewardScreen"}]}])" : "[]";
  world.loadSceneFromText(R"({"objects": )" + objects + "}", name + ".json");
  engine::Ref<engine::Object> screen = world.find("Screen");
  return screen ? screen->getComponentPtr<FixtureScreen>() : nullptr;
}

FixtureScreen* loadAdScene(engine::World& world, const std::string& name, bool withScreen) {
  // The array stays open here so that a screen entry can still be appended; its closing bracket
  // comes with the load call, whether or not one was.
  std::string objects = R"([{"name": "Ads", "components": [{"type": "AdsManagerKiv"}]},
                            {"name": "rewardedvideo", "components": [{"type": "RewardVideo"}]})";
  if (withScreen) objects += R"(, {"name": "Screen", "components": [{"type": "TestRewardScreen"}]})";
  world.loadSceneFromText(R"({"objects": )" + objects + "]}", name + ".json");
  engine::Ref<engine::Object> screen = world.find("Screen");
  return screen ? screen->getComponentPtr<FixtureScreen>() : nullptr;
}

}  // namespace adstest

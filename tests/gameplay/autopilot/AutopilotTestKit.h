#pragma once
// The gameplay scene of one shipped level, made as the game makes it,
// headless and without drawing, on the save store that is open (the tests
// open a fresh one): "CurrentLevel" set, the random numbers seeded (so the
// open bay is the same each run), and the first frame run.

#include <cstdint>
#include <memory>
#include <string>

#include "app/Config.h"
#include "app/Systems.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "state/Keys.h"

namespace autopilottest {

constexpr float kFrame = 1.f / 60.f;

inline std::string assets() { return std::string(BUSGAME_SOURCE_DIR) + "/assets"; }

inline std::unique_ptr<engine::World> playLevel(int index, std::uint64_t seed) {
  engine::Prefs::setInt(keys::CurrentLevel, index);
  engine::Random::seed(seed);
  app::Config config = app::Config::load(assets() + "/config/default.json", assets());
  config.publish(engine::Settings::instance());
  engine::World::Settings ws;
  ws.assetRoot = assets();
  auto world = std::make_unique<engine::World>(ws);
  world->setBuildList(engine::BuildList::load(assets() + "/build_list.json"));
  app::installSystems(*world, config, true);
  world->loadSceneNow("GamePlay");
  world->step(kFrame);
  return world;
}

}  // namespace autopilottest

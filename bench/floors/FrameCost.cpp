// The instructions of a steady frame of play, for callgrind: a count repeats
// whatever the machine's load, where a time does not.
//
//   busgame_frame_cost LEVEL_INDEX [FRAMES]
//
// Builds the gameplay scene of the level on the shipped assets with the
// systems a headless run installs (no OpenGL context, so no drawing: the
// frame's game logic, UI walk and physics), lets it settle for two seconds,
// then runs FRAMES frames (default 60) inside measuredFrames(). Under
//
//   valgrind --tool=callgrind --toggle-collect='measuredFrames(*' busgame_frame_cost 0
//
// the collected total over FRAMES is one frame, and the inclusive cost of
// btDiscreteDynamicsWorld::stepSimulation in it is the raw physics step of
// the same world, the floor. tools/frame_cost.sh runs both and prints them.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Config.h"
#include "app/GameTypes.h"
#include "app/HeapPolicy.h"
#include "app/Systems.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "platform/render/RenderAssets.h"
#include "state/Keys.h"

// Not inlined and not in a namespace, so that callgrind's toggle finds it by name.
__attribute__((noinline)) void measuredFrames(engine::World& world, int frames) {
  for (int i = 0; i < frames; ++i) world.step(1.f / 60);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s LEVEL_INDEX [FRAMES]\n", argv[0]);
    return 2;
  }
  const int level = std::atoi(argv[1]);
  const int frames = argc > 2 ? std::atoi(argv[2]) : 60;
  if (level < 0 || frames < 1) {
    std::fprintf(stderr, "LEVEL_INDEX is 0 or more and FRAMES 1 or more\n");
    return 2;
  }
  app::useFixedHeapThresholds();
  app::registerGame();
  const std::string assets = std::string(BUSGAME_SOURCE_DIR) + "/assets";
  engine::Prefs::openInMemory();
  engine::Prefs::setInt(keys::CurrentLevel, level);
  engine::log::Capture quiet;
  engine::RenderAssets::setRoot(assets);
  app::Config config = app::Config::load(assets + "/config/default.json", assets);
  config.publish(engine::Settings::instance());
  engine::World::Settings settings;
  settings.assetRoot = assets;
  auto world = std::make_unique<engine::World>(settings);
  world->setBuildList(engine::BuildList::load(assets + "/build_list.json"));
  app::installSystems(*world, config, /*headless=*/true);
  world->loadSceneNow("GamePlay");
  for (int i = 0; i < 120; ++i) world->step(1.f / 60);
  measuredFrames(*world, frames);
  std::printf("level %d: %d frames, %zu log lines\n", level, frames, quiet.lines().size());
  return 0;
}

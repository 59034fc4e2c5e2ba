// The gameplay scene: building it (LoadLevel, the creation and start steps)
// on the heaviest fixture, and what a frame of play allocates: on the fixture
// and on the shipped scene with each of the 30 shipped levels, with the
// systems of a headless run of the game (physics, silent audio, UI).

#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "BenchKit.h"
#include "app/Config.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderAssets.h"
#include "state/Keys.h"

namespace {

std::string fixtureDir() { return std::string(BUSGAME_SOURCE_DIR) + "/tests/fixtures/gameplay"; }

std::unique_ptr<engine::World> makeWorld() {
  engine::World::Settings s;
  s.assetRoot = fixtureDir();
  auto w = std::make_unique<engine::World>(s);
  w->setBuildList(engine::BuildList::load(fixtureDir() + "/build_list.json"));
  w->addSystem(std::make_unique<engine::PhysicsSystem>());
  return w;
}

void BM_GamePlaySceneStart(benchmark::State& state) {
  engine::Prefs::openInMemory();
  engine::log::Capture quiet;
  auto world = makeWorld();
  world->loadSceneNow("GamePlay");  // templates are cached from here on, as in a game
  for (auto _ : state) {
    world->loadSceneNow("GamePlay");
    world->step(1.f / 60);  // the start steps
    quiet.clear();
  }
}
BENCHMARK(BM_GamePlaySceneStart)->Unit(benchmark::kMillisecond);

void BM_GamePlayFrame(benchmark::State& state) {
  engine::Prefs::openInMemory();
  engine::log::Capture quiet;
  auto world = makeWorld();
  world->loadSceneNow("GamePlay");
  for (int i = 0; i < 120; ++i) world->step(1.f / 60);
  long long before = bench::allocationCount();
  long long frames = 0;
  for (auto _ : state) {
    world->step(1.f / 60);
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMicrosecond);

// A steady frame of play on the shipped scene: the bus at rest on the level
// given by the argument (a level index), two seconds after the load.
void BM_ShippedGamePlayFrame(benchmark::State& state) {
  engine::Prefs::openInMemory();
  engine::Prefs::setInt(keys::CurrentLevel, static_cast<int>(state.range(0)));
  engine::log::Capture quiet;
  engine::RenderAssets::setRoot(bench::assets());
  auto owned = bench::shippedWorld(app::Config());
  engine::World& world = *owned;
  world.loadSceneNow("GamePlay");
  for (int i = 0; i < 120; ++i) world.step(1.f / 60);
  quiet.clear();
  long long before = bench::allocationCount();
  long long frames = 0;
  for (auto _ : state) {
    world.step(1.f / 60);
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["log_lines"] = static_cast<double>(quiet.lines().size());
}
BENCHMARK(BM_ShippedGamePlayFrame)->DenseRange(0, 29)->Unit(benchmark::kMicrosecond);

}  // namespace

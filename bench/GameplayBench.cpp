// The gameplay scene: building it (LoadLevel, the creation and start steps)
// on the heaviest fixture, and what a frame of play allocates: on the fixture
// and on the shipped scene with each of the 30 shipped levels, with the
// systems of a headless run of the game (physics, silent audio, UI).

#include <benchmark/benchmark.h>

#include <memory>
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
// given by the argument (a level index), from two seconds after the load. The
// level is loaded again (untimed, its allocations not counted) every 100 s of
// play, before the shortest time limit (120 s) ends it: a level's end is not
// a steady frame. The log is counted, not captured, in the timed frames: a
// capture keeps every line, which the game does not (the traffic levels'
// sensors write a line or two a frame while a car sees the bus).
void BM_ShippedGamePlayFrame(benchmark::State& state) {
  constexpr long long kFramesPerLoad = 6000;
  engine::Prefs::openInMemory();
  engine::Prefs::setInt(keys::CurrentLevel, static_cast<int>(state.range(0)));
  std::unique_ptr<engine::World> owned;
  auto load = [&] {
    engine::log::Capture quiet;
    if (!owned) {
      engine::RenderAssets::setRoot(bench::assets());
      owned = bench::shippedWorld(app::Config());
    }
    owned->loadSceneNow("GamePlay");
    for (int i = 0; i < 120; ++i) owned->step(1.f / 60);
  };
  load();
  engine::World& world = *owned;
  std::size_t lines = 0;
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    if (frames > 0 && frames % kFramesPerLoad == 0) {
      state.PauseTiming();
      load();
      state.ResumeTiming();
    }
    const std::size_t linesBefore = engine::log::lineCount();
    const long long before = bench::allocationCount();
    world.step(1.f / 60);
    allocations += bench::allocationCount() - before;
    lines += engine::log::lineCount() - linesBefore;
    ++frames;
  }
  const double n = static_cast<double>(frames ? frames : 1);
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["log_lines_per_frame"] = static_cast<double>(lines) / n;
}
BENCHMARK(BM_ShippedGamePlayFrame)->DenseRange(0, 29)->Unit(benchmark::kMicrosecond);

}  // namespace

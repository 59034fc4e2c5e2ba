// The world actors' work in a frame: the shipped gameplay scene on level 16
// (its crossing and two cars), filled up with copies of the shipped prefabs to
// 30 traffic cars, each with its forward sensor, and 4 stop-sensor crossings
// with their walkers; scenery as shipped. One iteration runs every world
// actor's per-frame and late steps as the World does (the ray casts and
// capsule moves included), and counts the heap allocations they make.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchKit.h"
#include "app/Config.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/render/Animator.h"
#include "platform/render/RenderAssets.h"
#include "state/Keys.h"
#include "world/DrawLine.h"
#include "world/SpriteSheet.h"
#include "world/TrafficCue.h"
#include "world/TraficAI.h"
#include "world/aiscene.h"
#include "world/rotate.h"

namespace {

constexpr int kLevelIndex = 15;  // level 16: a crossing, a street and two cars
constexpr int kCars = 30;
constexpr int kCrossings = 4;

const char* kStyles[] = {"templates/world/car_sedan.json", "templates/world/car_hatchback.json",
                         "templates/world/car_van.json"};

// A loop 40 m long and 8 m wide from x, z eastward, with one car on it. It
// runs across the bus's line of sight: a car whose sensor sees the bus logs
// "layerdfd" every frame, and the log keeps each line it writes.
void addCar(engine::World& world, engine::Object& parent, int n, float x, float z) {
  engine::Object& route = world.createObject("BenchRoute" + std::to_string(n), &parent);
  const glm::vec2 points[] = {{0, -2}, {20, -2}, {40, -2}, {42.5f, 0}, {40, 2}, {20, 2}, {0, 2}, {-2.5f, 0}};
  for (const auto& p : points) world.createObject("P", &route).setPosition({x + p.x, 0.f, z + p.y});
  const glm::quat east = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
  engine::Object& car = world.instantiate(world.loadTemplate(kStyles[n % 3]), {x, 0.05f, z - 2.f}, east);
  auto* ai = car.getComponentPtr<TraficAI>();
  ai->Points = engine::Ref<engine::Object>(&route);
  ai->wayPoints.assign(route.childCount(), engine::Ref<engine::Object>());
  ai->awake();  // the route set after copying, as overrides would have before
}

struct Actors {
  std::vector<engine::Component*> perFrame;
  std::vector<engine::Component*> late;
};

Actors collect(engine::World& world) {
  Actors a;
  world.forEachObject([&](engine::Object& o) {
    for (const auto& c : o.components()) {
      engine::Component* p = c.get();
      if (dynamic_cast<TraficAI*>(p) || dynamic_cast<aiscene*>(p) || dynamic_cast<DrawLine*>(p) ||
          dynamic_cast<engine::Animator*>(p) || dynamic_cast<rotate*>(p) || dynamic_cast<SpriteSheet*>(p))
        a.perFrame.push_back(p);
      if (dynamic_cast<TrafficCue*>(p)) a.late.push_back(p);
    }
  });
  return a;
}

void BM_WorldActorsFrame(benchmark::State& state) {
  engine::Prefs::openInMemory();
  engine::Prefs::setInt(keys::CurrentLevel, kLevelIndex);
  engine::log::Capture quiet;
  engine::RenderAssets::setRoot(bench::assets());
  auto owned = bench::shippedWorld(app::Config());
  engine::World& world = *owned;
  world.loadSceneNow("GamePlay");
  world.step(1.f / 60);

  // Crossings first (see DrawLine.h), then the cars, on open ground south of the level.
  engine::Object& extra = world.createObject("BenchTraffic");
  int crossings = static_cast<int>(world.findComponents<DrawLine>().size());
  for (int i = 0; crossings < kCrossings; ++i, ++crossings)
    world.instantiate(world.loadTemplate("templates/world/crossing.json"), {-60.f + 40.f * i, 0.f, -150.f},
                      glm::quat(1, 0, 0, 0));
  int cars = static_cast<int>(world.findComponents<aiscene>().size());
  for (int n = 0; cars < kCars; ++n, ++cars)
    addCar(world, extra, n, -140.f + 60.f * (n % 3), -280.f + 10.f * (n / 3));
  for (int i = 0; i < 120; ++i) world.step(1.f / 60);  // every start step run, the cars under way
  quiet.clear();

  const Actors actors = collect(world);
  state.counters["traffic_cars"] = static_cast<double>(world.findComponents<aiscene>().size());
  state.counters["stop_sensors"] = static_cast<double>(world.findComponents<DrawLine>().size());
  state.counters["drivers"] = static_cast<double>(world.findComponents<TraficAI>().size());
  long long before = bench::allocationCount();
  long long frames = 0;
  for (auto _ : state) {
    for (engine::Component* c : actors.perFrame)
      if (c->isActiveAndEnabled()) c->update();
    for (engine::Component* c : actors.late)
      if (c->isActiveAndEnabled()) c->lateUpdate();
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_WorldActorsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

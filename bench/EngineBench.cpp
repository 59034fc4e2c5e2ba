// Engine overhead: a frame of a scene with 2,000 objects and 1,000 trivial
// behaviours, and loading a 2,000-object scene file.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace {

// Its update is one addition, so nearly all the time measured around it is the engine's own.
class Spinner : public engine::Behaviour {
 public:
  float angle = 0.f;
  void update() override { angle += world().time().deltaTime; }
};
void describeSpinner(engine::TypeBuilder<Spinner>& t) { t.field("angle", &Spinner::angle); }

// Registers the type before any text naming it can be loaded. Only the first `behaviours` objects
// get the component: with 2000 and 1000, O0 to O999 spin and O1000 to O1999 are bare.
std::string sceneText(int objects, int behaviours) {
  engine::registerComponent<Spinner>(engine::TypeRegistry::instance(), "BenchSpinner", describeSpinner);
  std::string s = R"({"objects": [)";
  for (int i = 0; i < objects; ++i) {
    if (i) s += ",";
    s += R"({"name": "O)" + std::to_string(i) + R"(", "position": [1, 2, 3], "rotation": [0, 45, 0])";
    if (i < behaviours) s += R"(, "components": [{"type": "BenchSpinner", "angle": 0.5}])";
    s += "}";
  }
  return s + "]}";
}

// The inverted rate is elapsed seconds divided by iterations times 1,000, so a frame of 50 us
// gives 5e-8, printed as 50n.
void BM_FrameStep(benchmark::State& state) {
  engine::World world;
  world.loadSceneFromText(sceneText(2000, 1000), "bench.json");
  world.step(1.f / 60);  // start steps
  for (auto _ : state) world.step(1.f / 60);
  // Whole-frame time divided over the 1,000 behaviours: the engine's cost per behaviour.
  state.counters["ns_per_behaviour"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

// The text is built once, before the loop, so only parsing and loading it are timed.
void BM_LoadScene2000(benchmark::State& state) {
  std::string text = sceneText(2000, 1000);
  engine::World world;
  for (auto _ : state) world.loadSceneFromText(text, "bench.json");
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

}  // namespace
